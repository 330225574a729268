// The painted button and the tool buttons.
#include "support/TestSupport.h"
#include "ui/look/Appearance.h"
#include "ui/look/btnButton.h"
#include "ui/look/modColors.h"
#include "ui/look/modCompat.h"
#include "ui/look/modGraphics.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class PaintedButtonTest : public ::testing::Test {
protected:
    // Icons are loaded once for the suite from the source tree's resources.
    static void SetUpTestSuite() {
        modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    }
};

}  // namespace

TEST_F(PaintedButtonTest, CaptionRules) {
    btnButton button;
    // Caption trims the surrounding spaces and drops the first '&' while keeping the second.
    button.Caption(QStringLiteral("  S&chlie&ssen "));
    EXPECT_EQ(button.Caption(), "Schlie&ssen");
    // The comparison ignores case, so a caption that differs only in case is not taken.
    button.Caption(QStringLiteral("SCHLIE&SSEN"));  // differs only in case: nothing
    EXPECT_EQ(button.Caption(), "Schlie&ssen");
    const qint64 count = button.InvalidateCount();
    // Neither the text colour nor the text size adds to the repaint count here.
    button.TextColor(modColors::Color_Red());
    button.TextSize(14);
    EXPECT_EQ(button.InvalidateCount(), count);
}

// Open runs Init before OnOpen, and Init overwrites values set earlier: text size becomes 0, and
// text colour, marker colour and border are reset.
TEST_F(PaintedButtonTest, InitReplacesLayoutValues) {
    btnButton button;
    button.TextSize(12);
    button.TextColor(modColors::Color_Red());
    bool opened = false;
    button.OnOpen = [&] {
        opened = true;
        EXPECT_EQ(button.TextSize(), 0);  // Init ran first
    };
    button.Open();
    EXPECT_TRUE(opened);
    EXPECT_EQ(button.TextColor(), modColors::Color_Action_AsText());
    EXPECT_EQ(button.MarkerColor(), modColors::Color_None());
    EXPECT_TRUE(button.ShowBorder());
    // The tool button's Init turns the border off.
    btnButton_Toolbutton tool;
    tool.Open();
    EXPECT_FALSE(tool.ShowBorder());
}

TEST_F(PaintedButtonTest, ActionOnlyWhenWritableAndNotRunning) {
    QWidget window;
    auto* button = new btnButton(&window);
    button->setGeometry(0, 0, 100, 24);
    window.show();
    int actions = 0;
    // Push runs Action behind a running flag that blocks re-entry, so the nested Push adds
    // nothing.
    button->Action = [&] {
        ++actions;
        button->Push();  // nested: ignored
    };
    button->Push();
    EXPECT_EQ(actions, 1);
    // A release counts when it lies within 0..100 by 0..24, edges included; x of -1 is outside.
    button->Event_MouseUp(100, 24);  // far edges still push
    EXPECT_EQ(actions, 2);
    button->Event_MouseUp(-1, 5);
    EXPECT_EQ(actions, 2);
    // Only the left button presses; Event_MouseDown reports whether it pressed, and leaving the
    // button releases it.
    EXPECT_FALSE(button->Event_MouseDown(Qt::RightButton, Qt::NoModifier));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(button->Event_MouseDown(Qt::LeftButton, Qt::NoModifier));
    EXPECT_TRUE(button->IsPressed());
    button->Event_MouseExit();
    EXPECT_FALSE(button->IsPressed());

    // A failing handler clears the running flag; the button stays usable.
    button->Action = [&] {
        ++actions;
        throw std::runtime_error("Fehler");
    };
    EXPECT_THROW(button->Push(), std::runtime_error);
    EXPECT_THROW(button->Push(), std::runtime_error);
    EXPECT_EQ(actions, 4);

    button->Action = [&] { ++actions; };
    // A disabled button and a hidden button both ignore Push.
    button->Enabled(false);
    button->Push();
    button->Enabled(true);
    button->hide();
    button->Push();
    EXPECT_EQ(actions, 4);
}

// On a 100 by 24 button the 16-pixel icon sits 5 from the left and is centred vertically at (24 -
// 16) / 2 = 4; the caption starts after it at 5 + 16 + 5 = 26.
TEST_F(PaintedButtonTest, LayoutOfIconAndCaption) {
    btnButton wide;
    wide.Open();
    wide.resize(100, 24);
    wide.Caption(QStringLiteral("Suchen"));
    wide.IconName(cmdIconName_Find);
    TestSupport::Render(wide);
    EXPECT_EQ(wide.LastDrawn().iconRect, QRect(5, 4, 16, 16));
    EXPECT_EQ(wide.LastDrawn().textPos.x(), 26);

    btnButton square;
    square.Open();
    square.resize(24, 24);
    square.Caption(QStringLiteral("X"));
    square.IconName(cmdIconName_Add);
    // At 24 by 24 the button counts as centred, and the icon is placed at (24 - 16) / 2 = 4 on
    // both axes.
    EXPECT_TRUE(square.IsCentered());
    TestSupport::Render(square);
    EXPECT_EQ(square.LastDrawn().iconRect.topLeft(), QPoint(4, 4));

    // An unknown name shows the Find icon; no caption and no picture show a bold "...".
    btnButton unknown;
    unknown.Open();
    unknown.resize(24, 24);
    unknown.IconName(QStringLiteral("cmdIconName_Unbekannt"));
    TestSupport::Render(unknown);
    // An unknown name falls back to the Find icon and no text is drawn.
    EXPECT_EQ(unknown.Picture_Original(), modCompat::CommandIcon16(cmdIconName_Find));
    EXPECT_TRUE(unknown.LastDrawn().text.isEmpty());
    btnButton dots;
    dots.Open();
    dots.resize(40, 24);
    TestSupport::Render(dots);
    EXPECT_EQ(dots.LastDrawn().text, "...");
}

// A disabled button draws the greyed icon, which is also kept as Picture_Grayed, with text in grey
// 96; a pressed button draws the whitened icon, white text, a frame of 96 and a fill of 170.
TEST_F(PaintedButtonTest, DisabledGreyedPressedWhite) {
    QWidget window;
    auto* button = new btnButton(&window);
    button->setGeometry(0, 0, 24, 24);
    button->IconName(cmdIconName_Add);
    window.show();
    button->Enabled(false);
    TestSupport::Render(*button);
    EXPECT_EQ(button->LastDrawn().icon, modGraphics::Picture_Grayed(modCompat::CommandIcon16(cmdIconName_Add)));
    EXPECT_EQ(button->Picture_Grayed(), button->LastDrawn().icon);
    button->Caption(QStringLiteral("A"));
    TestSupport::Render(*button);
    EXPECT_EQ(button->LastDrawn().textColor, QColor(96, 96, 96));

    button->Enabled(true);
    button->Event_MouseDown(Qt::LeftButton, Qt::NoModifier);
    TestSupport::Render(*button);
    EXPECT_EQ(button->LastDrawn().icon, modGraphics::Picture_Whited(modCompat::CommandIcon16(cmdIconName_Add)));
    EXPECT_EQ(button->LastDrawn().textColor, QColor(255, 255, 255));
    const QImage pressed = TestSupport::Render(*button);
    EXPECT_EQ(pressed.pixel(12, 1), qRgb(96, 96, 96));    // pressed frame
    EXPECT_EQ(pressed.pixel(2, 12), qRgb(170, 170, 170));  // pressed fill
}

TEST_F(PaintedButtonTest, ToolButtonIconsAndFocusChain) {
    btnButton_Toolbutton tool;
    tool.Open();
    tool.resize(22, 22);
    tool.IconName(cmdIconName_Paste);
    const PictureRef own = modCompat::CommandIcon24(cmdIconName_Edit);
    // IconSet with its own picture clears IconName, and that picture is what gets drawn; nullptr
    // gives no double-density picture.
    tool.IconSet(own, nullptr);
    EXPECT_TRUE(tool.IconName().isEmpty());
    TestSupport::Render(tool);
    EXPECT_EQ(tool.LastDrawn().icon, own);

    QWidget window;
    auto* first = new btnToolButton(&window);
    auto* field = new QLineEdit(&window);
    // btnToolButton implements infNextFocusControl and answers with whatever OnGetNextFocusControl
    // returns; a plain btnButton does not implement it.
    first->OnGetNextFocusControl = [field] { return field; };
    window.show();
    // The window is made active so that focusWidget reports the field after Tab.
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(dynamic_cast<infNextFocusControl*>(first)->GetNextFocusControl(), field);
    // Tab in the button moves along the chain; Return and Space push nothing.
    int actions = 0;
    first->Action = [&] { ++actions; };
    // DoKeyDown returns true when it handles the key; Return and Space return false and push
    // nothing.
    EXPECT_TRUE(first->DoKeyDown(QStringLiteral("\t")));
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(first->DoKeyDown(QStringLiteral("\r")));
    EXPECT_FALSE(first->DoKeyDown(QStringLiteral(" ")));
    EXPECT_EQ(actions, 0);
    btnButton plain;
    EXPECT_EQ(dynamic_cast<infNextFocusControl*>(&plain), nullptr);
}
