// Palette, dark-mode answers and the control defaults.
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace modColors;

namespace {

// Sets the application palette for the test and restores the earlier one.
class ScopedPalette {
public:
    // Keeps the current application palette before replacing it, so the destructor can put it back
    // and later tests see the palette they started with.
    explicit ScopedPalette(const QPalette& palette) : eoPrevious(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ScopedPalette() { QApplication::setPalette(eoPrevious); }

private:
    QPalette eoPrevious;
};

// A dark window colour with light text; Appearance::IsDarkMode reports true for it, as the test
// below asserts.
QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 40, 42));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(10, 90, 200));
    return palette;
}

// The light counterpart, for which IsDarkMode reports false.
QPalette LightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    return palette;
}

}  // namespace

// The in-range cases fit 254 × (100 − p) / 100: 33 gives 254 × 0.67 = 170.18, which becomes 170.
// Negative percentages give 96, and 150 is clamped to 0.
TEST(ColorsTest, GrayRamp) {
    const struct {
        qint64 percent;
        int value;
    } cases[] = {{0, 254}, {33, 170}, {50, 127}, {100, 0}, {-1, 96}, {-50, 96}, {150, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(Color_Gray(c.percent), Color(c.value, c.value, c.value));
    }
    // Zero percent compares equal to Color_None(), so a comparison with Color_None cannot tell the
    // two apart.
    EXPECT_EQ(Color_Gray(0), Color_None());
}

// At 100 percent the colour is unchanged; black stays black and white stays white at 0, 50 and
// 150, while red at 0 becomes black.
TEST(ColorsTest, PercentOfColor) {
    EXPECT_EQ(Color_PercentOfColor(Color_Black(), 50), Color_Black());
    EXPECT_EQ(Color_PercentOfColor(Color_White(), 0), Color_White());
    EXPECT_EQ(Color_PercentOfColor(Color_White(), 150), Color_White());
    EXPECT_EQ(Color_PercentOfColor(Color_Red(), 100), Color_Red());
    EXPECT_EQ(Color_PercentOfColor(Color_Red(), 0), Color_Black());
    // Above 100 percent the colour darkens: 231 at 120 percent becomes 192.
    EXPECT_EQ(Color_PercentOfColor(Color(231, 231, 231), 120), Color(192, 192, 192));
    // Below 100: same hue and value, paler.
    const Color pale = Color_PercentOfColor(Color(200, 0, 0), 50);
    // Half saturation keeps the strongest channel at 200 and raises green and blue to about half
    // of it; EXPECT_NEAR allows rounding by one.
    EXPECT_EQ(pale.Red, 200);
    EXPECT_NEAR(pale.Green, 100, 1);
    EXPECT_NEAR(pale.Blue, 100, 1);
}

// These values are fixed and are read with no palette set; only the tab line colour depends on its
// flag, 160 for true and 209 for false.
TEST(ColorsTest, FixedColoursAndTabLine) {
    EXPECT_EQ(Color_Tab_LineColor(true), Color(160, 160, 160));
    EXPECT_EQ(Color_Tab_LineColor(false), Color(209, 209, 209));
    EXPECT_EQ(Color_Action(), Color(0, 119, 215));
    EXPECT_EQ(Color_Action_AsText(), Color(0, 114, 206));
    EXPECT_EQ(Color_Titel_Text(), Color(60, 60, 60));
    EXPECT_EQ(Color_Important_Background(), Color_None());
}

// Every call reads the application palette again, so replacing the palette changes the very next
// answer without any re-initialisation.
TEST(ColorsTest, DarkModeFollowsThePaletteAtEveryCall) {
    ScopedPalette light(LightPalette());
    ASSERT_FALSE(Appearance::IsDarkMode());
    EXPECT_EQ(Color_Background(), Color(231, 231, 231));
    EXPECT_EQ(Color_MouseHover_Background(), Color(216, 216, 216));
    EXPECT_EQ(DarkMode_Color_GUI(Color_Navy()), Color_Navy());
    // In light mode the style's window background is white and Color_Background is (231,231,231);
    // neither equals the palette's window colour (236,236,236). In dark mode both follow the
    // palette's (40,40,42).
    EXPECT_EQ(modControls::Style_Current_WindowBackgroundColor(), Color_White());
    // The selection background is the palette's Highlight colour, and so is
    // Color_Choosen_Background in dark mode.
    EXPECT_EQ(Color_Selection_Background(), Color(48, 140, 198));

    // Switching the appearance while running changes the next answers.
    QApplication::setPalette(DarkPalette());
    ASSERT_TRUE(Appearance::IsDarkMode());
    EXPECT_EQ(Color_Background(), Color(40, 40, 42));
    EXPECT_EQ(Color_MouseHover_Background(), Color(75, 75, 75));
    EXPECT_EQ(modControls::Style_Current_WindowBackgroundColor(), Color(40, 40, 42));
    EXPECT_EQ(Color_Choosen_Background(), Color(10, 90, 200));
}

// In dark mode, known GUI colours map to lighter twins, for example title text (60,60,60) to
// (243,243,243); (243,243,243) maps to itself and an unlisted colour such as (1,2,3) passes
// through unchanged.
TEST(ColorsTest, DarkModeTwins) {
    Appearance::ScopedDarkMode dark(true);
    const struct {
        Color in;
        Color out;
    } cases[] = {
        {Color(15, 79, 130), Color(25, 130, 210)},
        {Color(96, 96, 96), Color(128, 128, 128)},
        {Color(60, 60, 60), Color(243, 243, 243)},
        {Color(243, 243, 243), Color(243, 243, 243)},
        {Color(1, 2, 3), Color(1, 2, 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DarkMode_Color_GUI(c.in), c.out);
}

// Reading the row height twice checks that the answer is stable, and neither a repeated nor a zero
// or negative GlobalScaleFactor changes row height 21 or font size 0.
TEST(ControlDefaultsTest, FontSizeRowHeightAndScaleFactor) {
    EXPECT_EQ(modControls::Control_DefaultFontName(), "System");
    EXPECT_EQ(modControls::Control_DefaultRowHeight(), 21);
    EXPECT_EQ(modControls::Control_DefaultRowHeight(), 21);
    EXPECT_EQ(modControls::Control_DefaultFontSize(), 0);
    modControls::GlobalScaleFactor(2);
    modControls::GlobalScaleFactor(2);
    modControls::GlobalScaleFactor(0);
    modControls::GlobalScaleFactor(-1);
    EXPECT_EQ(modControls::Control_DefaultRowHeight(), 21);
    EXPECT_EQ(modControls::Control_DefaultFontSize(), 0);
    EXPECT_EQ(modControls::Style_Current(), 2015);
}

// InitControl adjusts each kind differently: a 24-high button shrinks to 20 while a 22-high one
// stays, checkbox and radio button become 18 whatever their height (30 or 12), the 31-point button
// font is reset to the application size, and the table and list both get row height 21.
TEST(ControlDefaultsTest, InitControlByKind) {
    QWidget window;
    auto* button24 = new QPushButton(QStringLiteral("OK"), &window);
    button24->setGeometry(10, 10, 80, 24);
    auto* button22 = new QPushButton(QStringLiteral("Nein"), &window);
    button22->setGeometry(10, 40, 80, 22);
    auto* check = new QCheckBox(QStringLiteral("Aktiv"), &window);
    check->setGeometry(10, 70, 80, 30);
    auto* radio = new QRadioButton(QStringLiteral("Eins"), &window);
    radio->setGeometry(10, 100, 80, 12);
    auto* table = new QTableWidget(&window);
    auto* list = new QListWidget(&window);
    QFont big;
    big.setPointSize(31);
    button24->setFont(big);

    for (QWidget* control : {static_cast<QWidget*>(button24), static_cast<QWidget*>(button22),
                             static_cast<QWidget*>(check), static_cast<QWidget*>(radio),
                             static_cast<QWidget*>(table), static_cast<QWidget*>(list)})
        modControls::InitControl(control);
    // A null control is accepted; the test only requires that the call returns.
    modControls::InitControl(nullptr);

    EXPECT_EQ(button24->height(), 20);
    EXPECT_EQ(button22->height(), 22);
    EXPECT_EQ(check->height(), 18);
    EXPECT_EQ(radio->height(), 18);
    EXPECT_EQ(button24->font().pointSize(), QApplication::font().pointSize());
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 21);
    EXPECT_EQ(list->property("RowHeight").toLongLong(), 21);
}

// The caption width is the advance of the caption plus one trailing space, plus 25: if "Kurz "
// measured 30 pixels the answer would be 55. A smaller maximum clamps the result (10).
TEST(ControlDefaultsTest, WidthByCaptionAndFindControl) {
    QWidget window;
    auto* group = new QWidget(&window);
    group->setGeometry(0, 0, 300, 100);
    auto* check = new QCheckBox(QStringLiteral("Kurz"), group);
    check->setObjectName(QStringLiteral("chkShort"));
    check->setGeometry(0, 0, 50, 18);
    auto* label = new QLabel(QString(), &window);
    label->setGeometry(0, 0, 50, 18);
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setObjectName(QStringLiteral("btnOK"));

    const int measured = int(QFontMetricsF(check->font()).horizontalAdvance(QStringLiteral("Kurz ")));
    EXPECT_EQ(modControls::Control_WidthByCaption(check, 300), measured + 25);
    EXPECT_EQ(modControls::Control_WidthByCaption(check, 10), 10);
    // A maximum of 0 falls back to the parent group's width of 300, which does not clamp here.
    EXPECT_EQ(modControls::Control_WidthByCaption(check, 0), measured + 25);  // the group's width is the maximum
    EXPECT_EQ(modControls::Control_WidthByCaption(label, 300), 0);
    // An empty label and a push button both give 0.
    EXPECT_EQ(modControls::Control_WidthByCaption(ok, 300), 0);
    label->setText(QStringLiteral("Text"));
    EXPECT_EQ(modControls::Control_WidthByCaption(label, 0), 0);  // directly on the window, no maximum
    modControls::Control_ResizeWidthByCaption(check, 300);
    EXPECT_EQ(check->width(), measured + 25);

    // FindControl compares object names without regard to case, so "btnok" finds "btnOK"; an
    // unknown name or a null window gives nullptr.
    EXPECT_EQ(modControls::FindControl(&window, QStringLiteral("btnok")), ok);
    EXPECT_EQ(modControls::FindControl(&window, QStringLiteral("btnCancel")), nullptr);
    EXPECT_EQ(modControls::FindControl(nullptr, QStringLiteral("btnok")), nullptr);
}
