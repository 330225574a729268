#pragma once

#include <QtGlobal>

// A colour of red, green and blue. Kept free of Qt Gui so the core stays Qt Core only.
struct Color {
    quint8 Red = 0;
    quint8 Green = 0;
    quint8 Blue = 0;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue)
        : Red(quint8(qBound(0, red, 255))), Green(quint8(qBound(0, green, 255))), Blue(quint8(qBound(0, blue, 255))) {}

    // 0xRRGGBB
    static constexpr Color FromRgb(quint32 rgb) { return Color(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }
    constexpr quint32 Rgb() const { return (quint32(Red) << 16) | (quint32(Green) << 8) | quint32(Blue); }

    friend constexpr bool operator==(const Color& a, const Color& b) = default;
};
