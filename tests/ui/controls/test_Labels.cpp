// The description, subtitle and title labels, and the plain label's width fitting.
#include "ui/controls/labLabel.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"

#include <QPalette>
#include <gtest/gtest.h>

TEST(Labels, PlainLabelFitsItsWidthToItsText) {
    QWidget window;
    window.resize(500, 200);
    QWidget box(&window);
    box.setGeometry(0, 0, 400, 100);
    labLabel shortText("Kurz", &box);
    shortText.setGeometry(0, 0, 200, 20);
    labLabel longText(QString(60, QLatin1Char('W')), &box);
    longText.setGeometry(0, 30, 120, 20);
    labLabel empty(QString(), &box);
    empty.setGeometry(0, 60, 150, 20);
    window.show();

    // Limited to its current width, the short text shrinks below 200, the long one stays at 120
    // and the empty one keeps 150.
    shortText.ResizeWidthByCaption(false);
    EXPECT_LT(shortText.width(), 200);
    longText.ResizeWidthByCaption(false);
    EXPECT_EQ(longText.width(), 120);
    empty.ResizeWidthByCaption(false);
    EXPECT_EQ(empty.width(), 150);
    // Unlimited: up to the container's width.
    longText.ResizeWidthByCaption(true);
    EXPECT_GT(longText.width(), 120);
    EXPECT_LE(longText.width(), 400);
}

TEST(Labels, DescriptionIsGreyTenPointText) {
    labDescription text("Erklärung", nullptr);
    QFont big = text.font();
    big.setPointSize(18);
    text.setFont(big);
    QPalette palette = text.palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    text.setPalette(palette);
    Appearance::ScopedDarkMode dark(true);  // set directly, without the dark-mode mapping
    // Open overrides the 18-point font and the red colour set before it, giving grey (128, 128,
    // 128) and 10 points even in dark mode.
    text.Open();
    EXPECT_EQ(text.palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(text.font().pointSizeF(), 10);
    text.resize(100, 40);
    // Zero keeps the height at 40; two lines use HeightForLines with the description font's line
    // height.
    text.SetHeightForMaxNumberOfLines(0);
    EXPECT_EQ(text.height(), 40);
    text.SetHeightForMaxNumberOfLines(2);
    EXPECT_EQ(text.height(), labLabel::HeightForLines(QFontMetricsF(text.font()).height(), 2));
}

TEST(Labels, SubtitleMapsItsColourInDarkMode) {
    labSubtitle title("Verbindung", nullptr);
    {
        Appearance::ScopedDarkMode dark(true);
        // In dark mode the subtitle maps navy to (25, 130, 210), as the plain label does, and uses
        // any other colour unchanged.
        title.TextColor(modColors::Color_Navy());
        EXPECT_EQ(title.palette().color(QPalette::WindowText), QColor(25, 130, 210));
        title.TextColor(Color(10, 20, 30));
        EXPECT_EQ(title.palette().color(QPalette::WindowText), QColor(10, 20, 30));
    }
    Appearance::ScopedDarkMode light(false);
    title.TextColor(modColors::Color_Navy());
    EXPECT_EQ(title.palette().color(QPalette::WindowText), modColors::ToQColor(modColors::Color_Navy()));
}

TEST(Labels, TitleLooks) {
    QWidget window;
    labTitle main(&window);
    main.setGeometry(0, 0, 300, 30);
    main.Caption("Aktualisierung");
    labTitle kept(&window);
    kept.setGeometry(0, 40, 300, 30);
    // DefaultHeight set to false keeps the 30-pixel height, while the default title is brought to
    // 20 on show.
    kept.DefaultHeight = false;
    window.show();
    EXPECT_EQ(main.height(), 20);
    EXPECT_EQ(kept.height(), 30);
    EXPECT_EQ(main.Caption(), "Aktualisierung");
    EXPECT_EQ(main.Background_Color(), modColors::Color_GrayDark_Background());
    EXPECT_EQ(main.Text_Color(), modColors::Color_White());
    EXPECT_TRUE(main.Text_Bold());

    // Leaving the main-title look switches to the Titel background and text colours; the text
    // stays bold.
    main.AsMainTitle(false);
    EXPECT_FALSE(main.AsMainTitle());
    EXPECT_EQ(main.Background_Color(), modColors::Color_Titel_Background());
    EXPECT_EQ(main.Text_Color(), modColors::Color_Titel_Text());
    EXPECT_TRUE(main.Text_Bold());
}
