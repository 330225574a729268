// The about box: what it shows for each release stage and edition.
#include "ModalHelper.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "core/text/modExtends.h"
#include "support/TestSupport.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/look/Pictures.h"
#include "ui/messages/dlgHelpAbout.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class StageApp final : public AppObjectBase {
public:
    StageApp(qint64 stage, bool store) : AppObjectBase(Version(stage)), ebStore(store) {}
    bool IsAppStoreVersion() override { return ebStore; }

private:
    static VersionData Version(qint64 stage) {
        VersionData data = VersionData::ThisBuild();
        data.StageCode = stage;
        return data;
    }
    bool ebStore;
};

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override { modPictures::SetResourcesDir(TestSupport::SourceDir() + "/resources/Resources"); }
    void TearDown() override { modPictures::SetResourcesDir(QString()); }
};

}  // namespace

TEST_F(AboutBoxTest, FinalBuildTexts) {
    StageApp app(VersionData::kStageFinal, false);
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    EXPECT_EQ(box.windowTitle(), "Infos über...");
    EXPECT_EQ(box.size(), QSize(460, 390));
    EXPECT_EQ(box.labVersionLabel()->text(), "Version:");
    EXPECT_EQ(box.labVersion()->text(), "2024.1.1.0");
    const DateRef built = BuildDate();
    EXPECT_EQ(box.labDate()->text(), modExtends::ShortDateNB(built) + " " + modExtends::ShortTimeNB(built));
    EXPECT_EQ(box.labEdition()->text(), "macOS");
    EXPECT_EQ(box.labEdition()->toolTip(), "Framework: 64BitX86ARM, Cocoa");
    EXPECT_EQ(box.labWebsite()->text(), "www.pedavo.de");
    EXPECT_FALSE(box.labWebsiteTitle()->isHidden());
    EXPECT_TRUE(box.labDatenschutzrichtlinie()->isHidden());
    EXPECT_EQ(box.labDatenschutzrichtlinie()->x(), 71);
    EXPECT_EQ(box.labDatenschutzrichtlinie()->width(), 183);
    EXPECT_EQ(box.PushButton1()->text(), "S&chliessen");
    EXPECT_TRUE(box.PushButton1()->isDefault());
}

TEST_F(AboutBoxTest, StageCaptions) {
    EXPECT_EQ(dlgHelpAbout::VersionCaption(VersionData::kStageFinal, "Final"), "Version:");
    EXPECT_EQ(dlgHelpAbout::VersionCaption(VersionData::kStageBeta, "Beta"), "Beta Version:");
    EXPECT_EQ(dlgHelpAbout::VersionCaption(VersionData::kStageDevelopment, "Development"), "Development Version:");

    StageApp dev(VersionData::kStageDevelopment, false);
    AppAccess::ScopedApp scope(&dev);
    dlgHelpAbout box;
    EXPECT_EQ(box.labVersionLabel()->text(), "Development Version:");
    StageApp alpha(VersionData::kStageAlpha, false);
    AppAccess::ScopedApp scopeAlpha(&alpha);
    dlgHelpAbout second;
    EXPECT_EQ(second.labVersionLabel()->text(), "Alpha Version:");
}

TEST_F(AboutBoxTest, StoreEditionShowsThePrivacyLinkInTheCaptionsPlace) {
    StageApp app(VersionData::kStageFinal, true);
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    EXPECT_TRUE(box.labWebsiteTitle()->isHidden());
    EXPECT_FALSE(box.labDatenschutzrichtlinie()->isHidden());
    EXPECT_EQ(box.labDatenschutzrichtlinie()->geometry(), QRect(71, 180, 183, 20));
    EXPECT_FALSE(box.labWebsite()->isHidden());
}

TEST_F(AboutBoxTest, IconForTheBackingScale) {
    EXPECT_EQ(dlgHelpAbout::AppIconName(1.0), "pv_service_48");
    EXPECT_EQ(dlgHelpAbout::AppIconName(1.5), "pv_service_96");
    EXPECT_EQ(dlgHelpAbout::AppIconName(2.0), "pv_service_96");
}

TEST_F(AboutBoxTest, CloseButtonClosesAndEachOpeningIsFresh) {
    dlgHelpAbout* first = dlgHelpAbout::Instance();
    EXPECT_EQ(dlgHelpAbout::Instance(), first);
    first->show();
    first->PushButton1()->click();
    EXPECT_FALSE(first->isVisible());
    delete first;
    dlgHelpAbout* second = dlgHelpAbout::Instance();
    EXPECT_EQ(second->labVersionLabel()->text(), "Version:");
    delete second;
}

TEST_F(AboutBoxTest, Screenshot) {
    const QString folder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    AppObjectBase app;
    AppAccess::ScopedApp scope(&app);
    dlgHelpAbout box;
    box.show();
    ModalHelper::Wait(200);
    QDir().mkpath(folder);
    EXPECT_TRUE(box.grab().save(folder + "/about_box.png"));
}
