/*
 * Answers dark-mode and system-colour queries from the application palette at each call. A forced
 * answer, held in one function-local static, takes precedence in IsDarkMode. SetForcedDarkMode and
 * ScopedDarkMode write it, and the guard puts back the earlier value, so nested guards unwind in
 * reverse order.
 */
#include "Appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace Appearance {

namespace {

std::optional<bool>& ForcedState() {
    static std::optional<bool> forced;
    return forced;
}

QPalette CurrentPalette() { return QGuiApplication::palette(); }

}  // namespace

bool IsDarkMode() {
    if (ForcedState().has_value())
        return *ForcedState();
    const QPalette palette = CurrentPalette();
    // A window lightness of 30 against text at 220 reads as dark, while equal lightness reads as
    // light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void SetForcedDarkMode(std::optional<bool> dark) { ForcedState() = dark; }

std::optional<bool> ForcedDarkMode() { return ForcedState(); }

QColor SystemFillColor() { return CurrentPalette().color(QPalette::Window); }
QColor SystemTextColor() { return CurrentPalette().color(QPalette::WindowText); }
QColor SystemHighlightColor() { return CurrentPalette().color(QPalette::Highlight); }
QColor SystemDarkBevelColor() { return CurrentPalette().color(QPalette::Dark); }
QColor SystemDarkTingeColor() { return CurrentPalette().color(QPalette::Mid); }

// The earlier pin is copied before it is overwritten, so the destructor can restore it, nullopt
// included.
ScopedDarkMode::ScopedDarkMode(bool dark) : eoPrevious(ForcedState()) { ForcedState() = dark; }
ScopedDarkMode::~ScopedDarkMode() { ForcedState() = eoPrevious; }

}  // namespace Appearance
