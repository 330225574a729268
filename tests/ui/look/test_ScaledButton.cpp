// The painted button on a double-density screen: QT_SCALE_FACTOR is set before
// the test main creates the application.
#include "support/TestSupport.h"
#include "ui/look/WindowPlacement.h"
#include "ui/look/btnButton.h"
#include "ui/look/modCompat.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

const bool ebScaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

}  // namespace

TEST(ScaledButtonTest, DoubleDensityPicture) {
    modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    QWidget window;
    auto* button = new btnButton(&window);
    button->setGeometry(0, 0, 100, 24);
    button->Caption(QStringLiteral("Hinzufügen"));
    button->IconName(cmdIconName_Add);
    window.show();
    ASSERT_DOUBLE_EQ(modExtends::GraphicsBackingScaleFactor(&window), 2.0);
    TestSupport::Render(*button, 2);
    EXPECT_DOUBLE_EQ(button->LastScaleFactor(), 2.0);
    ASSERT_TRUE(button->LastDrawn().icon);
    EXPECT_EQ(button->LastDrawn().icon->width(), 32);
    EXPECT_EQ(button->LastDrawn().iconRect, QRect(5, 4, 16, 16));  // half its pixel size
    EXPECT_EQ(button->LastDrawn().textPos.x(), 26);                // beside the scale-1 picture

    // A nil double-density picture: the scale-1 picture at every scale.
    auto* tool = new btnButton_Toolbutton(&window);
    tool->setGeometry(0, 30, 24, 24);
    tool->IconSet(modCompat::CommandIcon16(cmdIconName_Edit), nullptr);
    TestSupport::Render(*tool, 2);
    EXPECT_EQ(tool->LastDrawn().icon, modCompat::CommandIcon16(cmdIconName_Edit));
}
