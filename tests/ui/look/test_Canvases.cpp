// The common canvases: background, edge lines, texts, update brackets and dark mode.
#include "support/TestSupport.h"
#include "ui/look/Appearance.h"
#include "ui/look/cnvCanvas_Common.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace modColors;


// Renders a canvas only one pixel high with only the top line switched on, so every one of its 40
// columns must show the line colour; the column number is streamed into the failure message.
TEST(CanvasTest, OnePixelTopLine) {
    QWidget window;
    auto* line = new cnvCanvas_Common(&window);
    line->setGeometry(0, 0, 40, 1);
    line->Open();
    line->Line_TopVisible = true;
    line->Line_Color(Color(160, 160, 160));
    const QImage image = TestSupport::Render(*line);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(image.pixel(x, 0), qRgb(160, 160, 160)) << x;
}

TEST(CanvasTest, InitDefaultsAndLines) {
    cnvCanvas_Common panel;
    panel.Background_Color(Color(1, 2, 3));
    panel.Open();
    EXPECT_EQ(panel.Background_Color(), Color_Text_Background());
    EXPECT_EQ(panel.Line_Color(), FromQColor(Appearance::SystemDarkBevelColor()));
    panel.resize(10, 8);
    panel.Line_LeftVisible = true;
    panel.Line_BottomVisible = true;
    panel.Line_Color(Color(0, 0, 255));
    // With the left and bottom lines on a 10×8 canvas, (0,0) lies on the left line and (9,7) on
    // the bottom line, while the centre (5,3) and the top-right corner (9,0) keep the white
    // background because the top and right lines are off.
    const QImage image = TestSupport::Render(panel);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(9, 7), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(9, 0), qRgb(255, 255, 255));
}

// InvalidateCount serves as the repaint counter: text setters compare before repainting, colour
// setters repaint even when the value is equal.
TEST(CanvasTest, RepaintRules) {
    QWidget window;
    auto* panel = new cnvCanvas_CommonText(&window);
    panel->setGeometry(0, 0, 100, 20);
    window.show();
    panel->Text(QStringLiteral("A"));
    qint64 count = panel->InvalidateCount();
    panel->Text(QStringLiteral("A"));
    EXPECT_EQ(panel->InvalidateCount(), count);  // equal text: no repaint
    panel->Background_Color(panel->Background_Color());
    EXPECT_EQ(panel->InvalidateCount(), count + 1);  // equal colour: repaints
    count = panel->InvalidateCount();
    // These are plain fields written directly, so none of them causes a repaint and the count
    // stays where it was.
    panel->Line_TopVisible = true;
    panel->Text_FontName = QStringLiteral("Serif");
    panel->Text_MarginLeft = 3;
    panel->TextRight_HasPrio = true;
    EXPECT_EQ(panel->InvalidateCount(), count);

    // Brackets nest: after two starts, three changes cause no repaint at the inner stop and
    // exactly one (count + 1) at the outer stop.
    panel->Update_Start();
    panel->Update_Start();
    panel->Text(QStringLiteral("B"));
    panel->Text_Bold(true);
    panel->Background_Color(Color(1, 1, 1));
    panel->Update_Stop();
    EXPECT_EQ(panel->InvalidateCount(), count);
    panel->Update_Stop();
    EXPECT_EQ(panel->InvalidateCount(), count + 1);

    // Hidden while the bracket ends: no repaint.
    panel->Update_Start();
    panel->hide();
    panel->Update_Stop();
    EXPECT_EQ(panel->InvalidateCount(), count + 1);
    panel->show();

    // An unmatched stop leaves the counter negative: changes are stored silently.
    panel->Update_Stop();
    EXPECT_EQ(panel->Update_Counter(), -1);
    panel->Background_Color(Color(9, 9, 9));
    EXPECT_EQ(panel->Background_Color(), Color(9, 9, 9));
    EXPECT_EQ(panel->InvalidateCount(), count + 1);
    // Balances the unmatched stop and brings the counter back from -1 to 0.
    panel->Update_Start();

    // Already the defaults: no repaint.
    panel->Open();
    panel->Reset_DefaultTextFontSize();
    panel->Reset_DefaultTextFontSize();
    // The font size is already the default after Open, so both resets add nothing; the single step
    // over count + 1 comes from Open.
    EXPECT_EQ(panel->InvalidateCount(), count + 2);
}

// The left text starts at x = 10 and the right text ends 5 pixels before the right edge (300 - 5 =
// 295); both share one y.
TEST(CanvasTest, TextPlacement) {
    cnvCanvas_CommonText panel;
    panel.Open();
    panel.resize(300, 24);
    panel.Text(QStringLiteral("Links"));
    panel.TextRight(QStringLiteral("Rechts"));
    TestSupport::Render(panel);
    auto texts = panel.LastDrawnTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].x, 10);
    EXPECT_EQ(texts[0].text, "Links");
    EXPECT_EQ(texts[1].x + texts[1].width, 300 - 5);
    EXPECT_EQ(texts[0].y, texts[1].y);

    // 19 pixels draws no text at all and 20 pixels does, so 20 is the narrowest width that draws
    // texts.
    panel.resize(19, 24);
    TestSupport::Render(panel);
    EXPECT_TRUE(panel.LastDrawnTexts().isEmpty());
    panel.resize(20, 24);
    TestSupport::Render(panel);
    EXPECT_FALSE(panel.LastDrawnTexts().isEmpty());

    // A right text wider than the inner width with no left text starts at the left margin, shortened.
    panel.resize(80, 24);
    panel.Text(QString());
    panel.TextRight(QStringLiteral("Ein sehr langer Text auf der rechten Seite"));
    TestSupport::Render(panel);
    texts = panel.LastDrawnTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].x, 10);
    EXPECT_TRUE(texts[0].text.endsWith(QChar(0x2026)));
    // The inner width is 80 minus both margins (10 + 5), so the shortened text with its trailing
    // ellipsis fits in 65 pixels.
    EXPECT_LE(texts[0].width, 80 - 15);
}

// The same stored title colours are resolved only while painting: the background at (115,1), right
// of the text, comes out (50,50,50) in dark mode and (210,210,210) in light mode, and the text
// colour switches between the system text colour and (60,60,60).
TEST(CanvasTest, DarkModeAtPaintTime) {
    cnvCanvas_CommonText panel;
    panel.Open();
    panel.resize(120, 20);
    panel.Background_Color(Color_Titel_Background());
    panel.Text_Color(Color_Titel_Text());
    panel.Text(QStringLiteral("Titel"));
    {
        // ScopedDarkMode forces the mode only inside its block, so each render sees exactly one
        // mode.
        Appearance::ScopedDarkMode dark(true);
        const QImage image = TestSupport::Render(panel);
        EXPECT_EQ(image.pixel(115, 1), qRgb(50, 50, 50));
        EXPECT_EQ(panel.LastDrawnTexts().at(0).color, Appearance::SystemTextColor());
    }
    {
        Appearance::ScopedDarkMode light(false);
        const QImage image = TestSupport::Render(panel);
        EXPECT_EQ(image.pixel(115, 1), qRgb(210, 210, 210));
        EXPECT_EQ(panel.LastDrawnTexts().at(0).color, QColor(60, 60, 60));
    }
}

// An OnPaint that returns true leaves the canvas unpainted, so the centre pixel keeps alpha 0;
// Event_MouseDown calls OnClick exactly once.
TEST(CanvasTest, OwnerPaintsAlone) {
    cnvCanvas_Common panel;
    panel.Open();
    panel.resize(10, 10);
    panel.OnPaint = [](QPainter&) { return true; };
    const QImage image = TestSupport::Render(panel);
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    int clicks = 0;
    panel.OnClick = [&clicks] { ++clicks; };
    panel.Event_MouseDown();
    EXPECT_EQ(clicks, 1);
}
