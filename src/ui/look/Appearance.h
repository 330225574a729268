#pragma once

#include <QColor>
#include <optional>

// The system appearance as the look asks for it. Qt 6.4 offers no colour-scheme
// query, so dark mode is read from the application palette: the appearance is
// dark when the window colour is darker than the text colour. Every answer is
// taken from the palette at the time of the call, so a palette change (a switch
// of the system appearance) shows at the next call; painted controls repaint
// on the palette-change events they receive.
namespace Appearance {

// True when the system shows its dark appearance (or when forced dark).
bool IsDarkMode();

// Forces the answer of IsDarkMode (tests, screenshots); nullopt follows the palette again.
void SetForcedDarkMode(std::optional<bool> dark);
std::optional<bool> ForcedDarkMode();

// The system colours the look needs, all read from the application palette.
QColor SystemFillColor();       // window background
QColor SystemTextColor();       // window text
QColor SystemHighlightColor();  // selection background
QColor SystemDarkBevelColor();  // dark edge of controls (palette Dark)
QColor SystemDarkTingeColor();  // dark tinge of control edges (palette Mid)

// Pins IsDarkMode for the lifetime of the guard and restores the earlier pin.
class ScopedDarkMode {
public:
    explicit ScopedDarkMode(bool dark);
    ~ScopedDarkMode();
    ScopedDarkMode(const ScopedDarkMode&) = delete;
    ScopedDarkMode& operator=(const ScopedDarkMode&) = delete;

private:
    std::optional<bool> eoPrevious;
};

}  // namespace Appearance
