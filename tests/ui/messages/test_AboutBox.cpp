// The about box: what it shows for each release stage and edition.
#include "ModalHelper.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "core/text/modExtends.h"
#include "support/TestSupport.h"
#include "system/PathTokens.h"
#include "ui/controls/advPicture.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/look/Pictures.h"
#include "ui/messages/dlgHelpAbout.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An app object that differs from this build only in its release stage, with its store flag fixed
// at construction, so each test can pick the stage and edition the about box reads.
class StageApp final : public AppObjectBase {
public:
    StageApp(qint64 stage, bool store) : AppObjectBase(Version(stage)), ebStore(store) {}
    bool IsAppStoreVersion() override { return ebStore; }

private:
    // Starts from this build's data and replaces only StageCode, so the version and build date
    // stay those of the build.
    static VersionData Version(qint64 stage) {
        VersionData data = VersionData::ThisBuild();
        data.StageCode = stage;
        return data;
    }
    bool ebStore;
};

class AboutBoxTest : public ::testing::Test {
protected:
    // Points picture lookups at the resource folder in the source tree, so Resource finds the
    // bundled images; TearDown sets the folder again after each test.
    void SetUp() override { modPictures::SetResourcesDir(TestSupport::SourceDir() + "/resources/Resources"); }
    void TearDown() override { modPictures::SetResourcesDir(QString()); }
};

}  // namespace

TEST_F(AboutBoxTest, FinalBuildTexts) {
    StageApp app(VersionData::kStageFinal, false);
    // The box is built while this scope is open, so it takes its stage and edition from this app.
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    EXPECT_EQ(box.windowTitle(), "Infos über...");
    EXPECT_EQ(box.size(), QSize(460, 390));
    EXPECT_EQ(box.labVersionLabel()->text(), "Version:");
    EXPECT_EQ(box.labVersion()->text(), "2024.1.1.0");
    const DateRef built = BuildDate();
    // The date label joins the build date's short date and short time with a single space.
    EXPECT_EQ(box.labDate()->text(), modExtends::ShortDateNB(built) + " " + modExtends::ShortTimeNB(built));
    // The platform it runs on; the tooltip keeps the values the update request sends.
    EXPECT_EQ(box.labEdition()->text(), "Linux");
    EXPECT_EQ(box.labEdition()->toolTip(), "Framework: 64BitX86ARM, Cocoa");
    EXPECT_EQ(box.labWebsite()->text(), "www.pedavo.de");
    EXPECT_FALSE(box.labWebsiteTitle()->isHidden());
    // Outside the store edition the privacy label stays hidden, but it already has the position
    // and width it shows with in the store edition.
    EXPECT_TRUE(box.labDatenschutzrichtlinie()->isHidden());
    EXPECT_EQ(box.labDatenschutzrichtlinie()->x(), 71);
    EXPECT_EQ(box.labDatenschutzrichtlinie()->width(), 183);
    EXPECT_EQ(box.PushButton1()->text(), "S&chliessen");
    EXPECT_TRUE(box.PushButton1()->isDefault());
}

TEST_F(AboutBoxTest, StageCaptions) {
    // Only the final stage gets the bare caption; the other stages put the stage name before
    // "Version:".
    EXPECT_EQ(dlgHelpAbout::VersionCaption(VersionData::kStageFinal, "Final"), "Version:");
    EXPECT_EQ(dlgHelpAbout::VersionCaption(VersionData::kStageBeta, "Beta"), "Beta Version:");
    EXPECT_EQ(dlgHelpAbout::VersionCaption(VersionData::kStageDevelopment, "Development"), "Development Version:");

    StageApp dev(VersionData::kStageDevelopment, false);
    AppAccess::ScopedApp scope(&dev);
    dlgHelpAbout box;
    EXPECT_EQ(box.labVersionLabel()->text(), "Development Version:");
    StageApp alpha(VersionData::kStageAlpha, false);
    // The inner scope is opened after the first box is built, so the second box reads the alpha
    // stage while the first keeps the development caption.
    AppAccess::ScopedApp scopeAlpha(&alpha);
    dlgHelpAbout second;
    EXPECT_EQ(second.labVersionLabel()->text(), "Alpha Version:");
}

TEST_F(AboutBoxTest, StoreEditionShowsThePrivacyLinkInTheCaptionsPlace) {
    StageApp app(VersionData::kStageFinal, true);
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    // In the store edition the privacy label takes the website caption's place at 71, 180, and the
    // website caption is hidden while the address itself stays visible.
    EXPECT_TRUE(box.labWebsiteTitle()->isHidden());
    EXPECT_FALSE(box.labDatenschutzrichtlinie()->isHidden());
    EXPECT_EQ(box.labDatenschutzrichtlinie()->geometry(), QRect(71, 180, 183, 20));
    EXPECT_FALSE(box.labWebsite()->isHidden());
}

TEST_F(AboutBoxTest, TheProductPictureIsTheWordmarkFromTheCornerAndItsTwinOnScaledScreens) {
    AppObjectBase app;
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    advPicture* picture = box.advPicture_Pedavo();
    EXPECT_EQ(picture->geometry(), QRect(20, 23, 162, 48));
    EXPECT_FALSE(picture->FitImage());
    EXPECT_FALSE(picture->CenterPicture());
    const PictureRef normal = modPictures::Resource("picVLMPedavo_162");
    const PictureRef twin = modPictures::Resource("picVLMPedavo_324");
    ASSERT_TRUE(normal && twin);
    EXPECT_EQ(picture->Image(), normal);
    // A wide wordmark that fills the control, not the square service icon.
    EXPECT_EQ(normal->size(), QSize(162, 48));
    EXPECT_EQ(twin->size(), QSize(324, 96));
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The surface has the control's size times the scale in device pixels and carries the
        // scale as its device pixel ratio, so painting sees a scaled screen.
        QImage surface(picture->size() * scale, QImage::Format_ARGB32_Premultiplied);
        surface.setDevicePixelRatio(scale);
        surface.fill(Qt::transparent);
        picture->render(&surface);
        // At scale 2 the 324 x 96 twin is drawn, at scale 1 the 162 x 48 picture, both into the
        // same 162 x 48 logical rectangle.
        EXPECT_EQ(picture->LastDrawnPicture(), scale >= 1.5 ? twin : normal);
        EXPECT_EQ(picture->LastDrawnRect(), QRect(0, 0, 162, 48));
        qint64 painted = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) painted += qAlpha(surface.pixel(x, y)) > 0;
        // At least a tenth of the pixels must have some alpha: at scale 1 that is more than 777 of
        // the 7776 pixels.
        EXPECT_GT(painted, surface.width() * surface.height() / 10) << "nothing drawn";
    }
}

TEST_F(AboutBoxTest, TheVersionTooltipNamesTheBundleAsTheSystemWritesIt) {
    QTemporaryDir root;
    const QString bundle = root.path() + "/Pedavo Service.app";
    // A bundle folder is built with the executable inside Contents/MacOS; the tooltip is expected
    // to name the bundle folder, not the executable in it.
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/MacOS"));
    TestSupport::WriteFile(bundle + "/Contents/MacOS/Pedavo Service", "");
    modFiles::Internal::SetExecutablePath(bundle + "/Contents/MacOS/Pedavo Service");
    AppObjectBase app;
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    EXPECT_EQ(box.labVersion()->toolTip(), bundle);
    // Undoes the executable path set above for the tests that follow.
    modFiles::Internal::ResetAll();
}

TEST_F(AboutBoxTest, IconForTheBackingScale) {
    // Up to 1.0 the 48 icon is chosen; 1.5 and above give the 96 icon.
    EXPECT_EQ(dlgHelpAbout::AppIconName(1.0), "pv_service_48");
    EXPECT_EQ(dlgHelpAbout::AppIconName(1.5), "pv_service_96");
    EXPECT_EQ(dlgHelpAbout::AppIconName(2.0), "pv_service_96");
}

TEST_F(AboutBoxTest, CloseButtonClosesAndEachOpeningIsFresh) {
    dlgHelpAbout* first = dlgHelpAbout::Instance();
    // Instance returns the same box on repeated calls while it lives; the close button only hides
    // it.
    EXPECT_EQ(dlgHelpAbout::Instance(), first);
    first->show();
    first->PushButton1()->click();
    EXPECT_FALSE(first->isVisible());
    delete first;
    // After the delete, Instance gives a box whose caption is read again, so the deleted one is
    // not handed out.
    dlgHelpAbout* second = dlgHelpAbout::Instance();
    EXPECT_EQ(second->labVersionLabel()->text(), "Version:");
    delete second;
}

TEST_F(AboutBoxTest, Screenshot) {
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    // The screenshot is only taken when a target folder is named in the environment.
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    AppObjectBase app;
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    box.show();
    // Runs the event loop for 200 ms so the box is shown and painted before it is grabbed.
    ModalHelper::Wait(200);
    QDir().mkpath(folder);
    EXPECT_TRUE(box.grab().save(folder + "/about_box.png"));
}
