/*
 * Answers each palette colour as a fresh value. The dark-mode variants ask Appearance at each
 * call, and the selection colours take the system highlight. Color_Gray and Color_PercentOfColor
 * derive colours by arithmetic, and the QColor conversions sit at the edge where painting needs
 * them.
 */
#include "modColors.h"

#include "Appearance.h"

#include <cmath>

namespace modColors {

Color Color_Action() { return Color_Blue(); }
Color Color_Action_AsText() { return Color(0, 114, 206); }
Color Color_Background() {
    // Dark mode answers the system fill colour, converted to RGB by FromQColor.
    if (Appearance::IsDarkMode())
        return FromQColor(Appearance::SystemFillColor());
    return Color(231, 231, 231);
}
Color Color_Black() { return Color(0, 0, 0); }
Color Color_Blue() { return Color(0, 119, 215); }
Color Color_Choosen_Background() { return Color_Selection_Background(); }
Color Color_Choosen_Text() { return Color_Selection_Text(); }
Color Color_DarkMode_Navy() { return Color(25, 130, 210); }
Color Color_DarkMode_Row() { return Color(29, 29, 28); }
Color Color_GrayDark_Background() { return Color(120, 120, 120); }
Color Color_GrayDark_Text() { return Color(60, 60, 60); }
Color Color_GrayLight() { return Color(243, 243, 243); }
Color Color_Green() { return Color(71, 172, 52); }
Color Color_Important_Background() { return Color(254, 254, 254); }
Color Color_Maroon() { return Color(218, 78, 20); }
Color Color_MouseHover_Background() {
    return Appearance::IsDarkMode() ? Color(75, 75, 75) : Color(216, 216, 216);
}
Color Color_Navy() { return Color(15, 79, 130); }
Color Color_None() { return Color(254, 254, 254); }
Color Color_Red() { return Color(220, 32, 31); }
Color Color_Selection_Background() { return FromQColor(Appearance::SystemHighlightColor()); }
Color Color_Selection_Text() { return Color(0, 0, 0); }
Color Color_Text_Background() { return Color(255, 255, 255); }
Color Color_Text_FontColor() { return Color(0, 0, 0); }
Color Color_Titel2_Background() { return Color(235, 235, 235); }
Color Color_Titel_Background() { return Color(210, 210, 210); }
Color Color_Titel_Text() { return Color_GrayDark_Text(); }
Color Color_White() { return Color(255, 255, 255); }

Color Color_Gray(qint64 percent) {
    // Any negative value gives the same fixed grey, which DarkMode_Color_GUI looks up as
    // Color_Gray(-1).
    if (percent < 0)
        return Color(96, 96, 96);
    // The double nearest to 2.55 lies slightly below it: 0 % gives 254, not 255.
    const double channel = std::trunc(double(100 - percent) * 2.55);
    // The clamp matters above 100: 150 gives -127.5, which truncates to -127 and is raised to 0.
    const int value = int(qBound(0.0, channel, 255.0));
    return Color(value, value, value);
}

Color Color_PercentOfColor(const Color& color, qint64 percent) {
    // Black and white return before the percent is read, so even 0 % leaves white unchanged.
    if (color == Color_Black() || color == Color_White() || percent == 100)
        return color;
    if (percent == 0)
        return Color_Black();
    const double factor = double(percent) / 100.0;
    if (percent > 100) {
        // For example, 200 % of 100, 50, 20 divides each channel by 2, giving 50, 25, 10.
        return Color(int(std::trunc(color.Red / factor)), int(std::trunc(color.Green / factor)),
                     int(std::trunc(color.Blue / factor)));
    }
    const QColor source = ToQColor(color);
    float hue = 0, saturation = 0, value = 0;
    source.getHsvF(&hue, &saturation, &value);
    // A negative percent makes the product negative, which is clamped to 0, so the result is a
    // grey of the same value.
    const float scaled = float(qBound(0.0, double(saturation) * factor, 1.0));
    // An achromatic source answers hue -1; any hue serves at saturation 0.
    return FromQColor(QColor::fromHsvF(hue < 0 ? 0.0f : hue, scaled, value));
}

Color Color_Tab_LineColor(bool enabled) { return enabled ? Color(160, 160, 160) : Color(209, 209, 209); }

Color DarkMode_Color_GUI(const Color& color) {
    // Light mode, and any colour other than the three with twins, come back unchanged.
    if (!Appearance::IsDarkMode())
        return color;
    if (color == Color_Navy())
        return Color_DarkMode_Navy();
    if (color == Color_Gray(-1))
        return Color(128, 128, 128);
    if (color == Color_GrayDark_Text())
        return Color_GrayLight();
    return color;
}

QColor ToQColor(const Color& color) { return QColor(color.Red, color.Green, color.Blue); }

Color FromQColor(const QColor& color) {
    // toRgb runs first, so a colour built as HSV, as in Color_PercentOfColor, still yields RGB
    // channels.
    const QColor rgb = color.toRgb();
    return Color(rgb.red(), rgb.green(), rgb.blue());
}

}  // namespace modColors
