// Command icons by name, size and scale, and the greyed and white variants.
#include "support/TestSupport.h"
#include "ui/look/modCompat.h"
#include "ui/look/modGraphics.h"

#include <gtest/gtest.h>

namespace {

// Points the picture lookup at the source tree's resources once, before any test of the suite
// runs.
class CommandIconsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    }
};

// Gives 0 for a null picture, so a missing icon shows up as width 0 in the comparisons.
int WidthOf(const PictureRef& picture) { return picture ? picture->width() : 0; }

}  // namespace

// Scale 2.0 doubles the width where a picture of twice the size exists (16 to 32, 24 to 48, 12 to
// 24). Otherwise it falls back to the plain size (48, 32), or to 0 when that is missing too (12 at
// 1.0, and 20). Scales 1.5 and 3.0 keep the plain size.
TEST_F(CommandIconsTest, SizeByScale) {
    const struct {
        qint64 size;
        double scale;
        int width;
    } cases[] = {
        {16, 2.0, 32}, {16, 1.0, 16}, {16, 1.5, 16}, {24, 2.0, 48}, {48, 2.0, 48}, {32, 2.0, 32},
        {12, 1.0, 0},  {12, 2.0, 24}, {20, 1.0, 0},  {20, 2.0, 0},  {24, 3.0, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 @ %2").arg(c.size).arg(c.scale).toStdString());
        EXPECT_EQ(WidthOf(modCompat::CommandIcon(QStringLiteral("CMDICONNAME_ADD"), c.size, c.scale)), c.width);
    }
}

TEST_F(CommandIconsTest, NamesAndIdentity) {
    // 16 at scale 2.0 yields the 32-pixel picture, which is why it is the very same object
    // CommandIcon32 and picCmd("Add", 32) return.
    const PictureRef add = modCompat::CommandIcon(cmdIconName_Add, 16, 2.0);
    ASSERT_TRUE(add);
    EXPECT_EQ(add, modCompat::CommandIcon32(QStringLiteral("cmdiconname_add")));  // opened once and kept
    EXPECT_EQ(add, modPictures::picCmd(QStringLiteral("Add"), 32));
    // Neither the short name "Add" nor a resource-style name is accepted by CommandIcon16, and
    // CommandIcon12 finds nothing.
    EXPECT_EQ(modCompat::CommandIcon16(QStringLiteral("Add")), nullptr);
    EXPECT_EQ(modCompat::CommandIcon16(QStringLiteral("picCmd_Add_16")), nullptr);
    EXPECT_EQ(modCompat::CommandIcon12(cmdIconName_Add), nullptr);
    // Every name finds a picture in every size.
    for (const QString* name : {&cmdIconName_Add, &cmdIconName_Delete, &cmdIconName_Edit, &cmdIconName_Find,
                                &cmdIconName_Folder, &cmdIconName_FolderOpen, &constCmd_IconName_Calendar,
                                &cmdIconName_Cut, &cmdIconName_Copy, &cmdIconName_Paste, &constCmd_IconName_Print,
                                &constCmd_IconName_PrintCurrentPage, &constCmd_IconName_PrintProperties,
                                &constCmd_IconName_ArrowLeft, &constCmd_IconName_ArrowLeftFirst,
                                &constCmd_IconName_ArrowRight, &constCmd_IconName_ArrowRightLast,
                                &constCmd_IconName_Points}) {
        for (int size : {16, 24, 32, 48})
            EXPECT_EQ(WidthOf(modCompat::CommandIcon(*name, size, 1.0)), size) << name->toStdString() << size;
    }
}

// A failed lookup is not stored: after switching back to the real folder, the same name is found.
TEST_F(CommandIconsTest, MissingResourceIsTriedAgain) {
    modPictures::SetResourcesDir(QStringLiteral("/nonexistent-folder"));
    EXPECT_EQ(modPictures::Resource(QStringLiteral("pv_service_48")), nullptr);
    modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    EXPECT_NE(modPictures::Resource(QStringLiteral("pv_service_48")), nullptr);
}

// One pixel of each kind shows the greying: white and pure red both become 191, (128,64,0) becomes
// 96, black stays black and transparency is kept. The white variant turns every opaque pixel
// white.
TEST(PictureVariantsTest, GreyedAndWhite) {
    auto image = std::make_shared<QImage>(5, 1, QImage::Format_ARGB32);
    image->setPixel(0, 0, qRgba(255, 255, 255, 255));
    image->setPixel(1, 0, qRgba(255, 0, 0, 255));
    image->setPixel(2, 0, qRgba(128, 64, 0, 255));
    image->setPixel(3, 0, qRgba(0, 0, 0, 255));
    image->setPixel(4, 0, qRgba(0, 0, 0, 0));
    const PictureRef source = image;

    const PictureRef greyed = modGraphics::Picture_Grayed(source);
    ASSERT_TRUE(greyed);
    EXPECT_EQ(greyed->size(), source->size());
    EXPECT_EQ(greyed->pixel(0, 0), qRgba(191, 191, 191, 255));
    EXPECT_EQ(greyed->pixel(1, 0), qRgba(191, 191, 191, 255));
    EXPECT_EQ(greyed->pixel(2, 0), qRgba(96, 96, 96, 255));
    EXPECT_EQ(greyed->pixel(3, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(greyed->pixel(4, 0)), 0);

    const PictureRef white = modGraphics::Picture_Whited(source);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->pixel(2, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(white->pixel(4, 0)), 0);

    // Made once per picture object; equal pixels in another object get their own variant.
    EXPECT_EQ(modGraphics::Picture_Grayed(source), greyed);
    const PictureRef twin = std::make_shared<const QImage>(*source);
    const PictureRef twinGreyed = modGraphics::Picture_Grayed(twin);
    EXPECT_NE(twinGreyed, greyed);
    EXPECT_EQ(*twinGreyed, *greyed);
    EXPECT_EQ(modGraphics::Picture_Grayed(nullptr), nullptr);
    EXPECT_EQ(modGraphics::Picture_Whited(nullptr), nullptr);

    // A source without alpha gives an opaque variant.
    auto opaque = std::make_shared<const QImage>(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_EQ(qAlpha(modGraphics::Picture_Grayed(opaque)->pixel(1, 1)), 255);
}
