#pragma once

#include "core/values/Color.h"

#include <QColor>
#include <QtGlobal>

// The one source of the program's colours. Every colour is asked at its use and
// never cached: the dark-mode answers (Color_Background,
// Color_MouseHover_Background, DarkMode_Color_GUI) follow the appearance at the
// time of the call. Palette colours are opaque RGB values.
namespace modColors {

Color Color_Action();                // 0, 119, 215
Color Color_Action_AsText();         // 0, 114, 206
Color Color_Background();            // 231, 231, 231; dark: the system fill colour
Color Color_Black();                 // 0, 0, 0
Color Color_Blue();                  // 0, 119, 215
Color Color_Choosen_Background();    // the system highlight colour
Color Color_Choosen_Text();          // 0, 0, 0
Color Color_DarkMode_Navy();         // 25, 130, 210
Color Color_DarkMode_Row();          // 29, 29, 28
Color Color_GrayDark_Background();   // 120, 120, 120
Color Color_GrayDark_Text();         // 60, 60, 60
Color Color_GrayLight();             // 243, 243, 243
Color Color_Green();                 // 71, 172, 52
Color Color_Important_Background();  // 254, 254, 254
Color Color_Maroon();                // 218, 78, 20
Color Color_MouseHover_Background(); // 216, 216, 216; dark: 75, 75, 75
Color Color_Navy();                  // 15, 79, 130
Color Color_None();                  // 254, 254, 254: "no colour" for the painted button
Color Color_Red();                   // 220, 32, 31
Color Color_Selection_Background();  // the system highlight colour
Color Color_Selection_Text();        // 0, 0, 0
Color Color_Text_Background();       // 255, 255, 255
Color Color_Text_FontColor();        // 0, 0, 0
Color Color_Titel2_Background();     // 235, 235, 235
Color Color_Titel_Background();      // 210, 210, 210
Color Color_Titel_Text();            // 60, 60, 60
Color Color_White();                 // 255, 255, 255

// A grey by percentage of darkness: (100 - p) * 2.55 truncated (0 -> 254,
// 33 -> 170, 50 -> 127, 100 -> 0); any negative p gives 96, 96, 96. Channels
// are clamped to 0..255 for p above 100.
Color Color_Gray(qint64 percent);

// The colour scaled by a percentage: black, white and 100 % unchanged; 0 %
// black; above 100 each channel divided by p / 100 (darker); below 100 the HSV
// saturation multiplied by p / 100 (paler, same hue and value).
Color Color_PercentOfColor(const Color& color, qint64 percent);

// Outline of tabs and side lines of the page header: 160 grey enabled, 209 disabled.
Color Color_Tab_LineColor(bool enabled);

// The colour's dark twin in dark mode (Navy -> DarkMode_Navy, Gray(-1) -> 128
// grey, GrayDark_Text -> GrayLight), else the colour itself.
Color DarkMode_Color_GUI(const Color& color);

// Conversions at the painting edge.
QColor ToQColor(const Color& color);
Color FromQColor(const QColor& color);

}  // namespace modColors
