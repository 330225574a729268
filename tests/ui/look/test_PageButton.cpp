// The page button: clicks, states, width and drawing.
#include "support/TestSupport.h"
#include "ui/look/Appearance.h"
#include "ui/look/cnvPageButton.h"
#include "ui/look/modColors.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Captions measure 10 pixels per character in these tests.
class PageButtonTest : public ::testing::Test {
protected:
    // Every caption measures 10 pixels per character, so widths are easy to predict; the measure
    // is static and shared by all buttons, so TearDown clears it again.
    void SetUp() override {
        cnvPageButton::SetCaptionMeasure([](const QString& caption) { return qint64(caption.size()) * 10; });
    }
    void TearDown() override { cnvPageButton::SetCaptionMeasure(nullptr); }
};

}  // namespace

// OnCanSelect is asked before a tab selects itself; it gets allow as true, and setting it to false
// keeps the tab as it is and skips OnAction.
TEST_F(PageButtonTest, ClickSelectsUnlessRefused) {
    cnvPageButton tab;
    tab.Open();
    tab.resize(60, 20);
    int actions = 0, asks = 0;
    bool answer = true;
    tab.OnAction = [&](cnvPageButton*) { ++actions; };
    tab.OnCanSelect = [&](cnvPageButton*, bool& allow) {
        ++asks;
        EXPECT_TRUE(allow);
        allow = answer;
    };

    tab.Event_MouseEnter();
    EXPECT_EQ(tab.State(), cnvPageButton::StateHover);
    answer = false;
    tab.Event_MouseUp(10, 10);
    EXPECT_EQ(tab.State(), cnvPageButton::StateHover);  // refused: hover stays
    EXPECT_EQ(actions, 0);

    answer = true;
    // Both points lie outside the 60 by 20 rectangle (x below 0, y above 20), so neither asks nor
    // acts.
    tab.Event_MouseUp(-1, 10);
    tab.Event_MouseUp(10, 21);
    EXPECT_EQ(asks, 1);  // releases outside the button cancel the click
    // (60,20) still counts because the bounds include the edges; this asks a second time, is
    // allowed, selects and fires OnAction.
    tab.Event_MouseUp(60, 20);  // the far edges count
    EXPECT_TRUE(tab.Selected());
    EXPECT_EQ(actions, 1);
    // A release on a tab that is already selected neither asks nor acts, which is why asks stays
    // at 2.
    tab.Event_MouseUp(5, 5);  // the selected tab: nothing
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(actions, 1);
    // Leaving with the mouse does not drop the selection back to hover.
    tab.Event_MouseExit();
    EXPECT_TRUE(tab.Selected());

    tab.Selected(true);
    EXPECT_TRUE(tab.Selected());
    // Deselecting by code returns the tab to the normal state.
    tab.Selected(false);
    EXPECT_EQ(tab.State(), cnvPageButton::StateNormal);

    // A disabled tab ignores hover and clicks: OnCanSelect is not asked and the state stays
    // normal.
    tab.setEnabled(false);
    tab.Event_MouseEnter();
    tab.Event_MouseUp(5, 5);
    EXPECT_EQ(tab.State(), cnvPageButton::StateNormal);
    EXPECT_EQ(asks, 2);
}

TEST_F(PageButtonTest, ScrollButtonOnlyActs) {
    cnvPageButton scroll;
    scroll.Open();
    // A scroll button has no selected state: each release fires OnAction, OnCanSelect is never
    // asked and the state stays normal.
    scroll.ButtonType = cnvPageButton::kScrollButton;
    scroll.MinWidth = 10;
    scroll.Caption(QStringLiteral("<"));
    // Width is the caption measure plus 20 of margin: "<" is one character, 10 + 20 = 30, which is
    // above MinWidth 10.
    EXPECT_EQ(scroll.width(), 30);  // 10 + 20
    int actions = 0;
    bool asked = false;
    scroll.OnAction = [&](cnvPageButton*) { ++actions; };
    scroll.OnCanSelect = [&](cnvPageButton*, bool&) { asked = true; };
    scroll.Event_MouseUp(1, 1);
    scroll.Event_MouseUp(1, 1);
    EXPECT_EQ(actions, 2);
    EXPECT_FALSE(asked);
    EXPECT_EQ(scroll.State(), cnvPageButton::StateNormal);
}

TEST_F(PageButtonTest, WidthFollowsCaption) {
    cnvPageButton tab;
    tab.Open();
    tab.resize(20, 20);
    // "Ordner" has 6 characters: 60 + 20 = 80, which replaces the 20 set by resize.
    tab.Caption(QStringLiteral("Ordner"));
    EXPECT_EQ(tab.width(), 80);
    // Setting the same caption again must not repaint.
    const qint64 before = tab.InvalidateCount();
    tab.Caption(QStringLiteral("Ordner"));
    EXPECT_EQ(tab.InvalidateCount(), before);
    tab.Caption(QStringLiteral("Listen"));  // same width: repaints, keeps the width
    EXPECT_EQ(tab.width(), 80);
    EXPECT_GT(tab.InvalidateCount(), before);
    // "A" measures 10 + 20 = 30, which is below the default MinWidth, so the width becomes 50.
    tab.Caption(QStringLiteral("A"));
    EXPECT_EQ(tab.width(), 50);  // MinWidth
    cnvPageButton empty;
    empty.MinWidth = 10;
    empty.Caption(QStringLiteral("x"));
    // An empty caption sets the width to MinWidth alone, without the 20 of margin.
    empty.Caption(QString());
    EXPECT_EQ(empty.width(), 10);
}

// Renders a selected tab and checks the coloured bar along its top, the outline in the left column
// and the body colour.
TEST_F(PageButtonTest, SelectionBarAndBody) {
    QWidget window;
    auto* tab = new cnvPageButton(&window);
    tab->Open();
    tab->Caption(QStringLiteral("Seite"));
    tab->resize(tab->width(), 23);
    tab->Selected(true);
    const QRgb bar = modColors::ToQColor(modColors::Color_Choosen_Background()).rgb();
    Appearance::ScopedDarkMode light(false);
    // The bar height follows the tab height and the mode: at 23 rows it covers rows 1 and 2, at 24
    // rows light mode covers rows 1 to 3 and dark mode reaches row 4.
    QImage image = TestSupport::Render(*tab);
    EXPECT_EQ(image.pixel(5, 1), bar);
    EXPECT_EQ(image.pixel(5, 2), bar);
    EXPECT_NE(image.pixel(5, 3), bar);  // 23 high: two lines
    // The left column holds the outline: grey 160 while enabled, 209 once disabled.
    EXPECT_EQ(image.pixel(0, 10), qRgb(160, 160, 160));  // outline
    tab->resize(tab->width(), 24);
    image = TestSupport::Render(*tab);
    EXPECT_EQ(image.pixel(5, 3), bar);
    EXPECT_NE(image.pixel(5, 4), bar);
    {
        Appearance::ScopedDarkMode dark(true);
        image = TestSupport::Render(*tab);
        EXPECT_EQ(image.pixel(5, 4), bar);
    }
    // A disabled selected tab: no bar, disabled outline.
    tab->setEnabled(false);
    image = TestSupport::Render(*tab);
    EXPECT_NE(image.pixel(5, 1), bar);
    EXPECT_EQ(image.pixel(0, 10), qRgb(209, 209, 209));

    // Unselected on a window: the body is white unless the strip is white too.
    tab->setEnabled(true);
    tab->Selected(false);
    image = TestSupport::Render(*tab);
    // A pixel on the bottom row near the right edge shows the body, which is white for an
    // unselected tab on a plain window.
    EXPECT_EQ(image.pixel(tab->width() - 5, tab->height() - 1), qRgb(255, 255, 255));
}
