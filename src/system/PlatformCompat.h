#pragma once

// Hooks that other platforms need and this one does not: each does nothing
// here. They are kept so that shared code can call them unconditionally.
namespace modSystem {
// Shows or hides the administrator shield on a button.
inline void Windows_ShowAuthShield(void* /*button*/, bool /*show*/) {}
}  // namespace modSystem

namespace modControls {
// Start-up hooks: the desktop style sheet and software rendering.
inline void GTK3_GlobalStyleCSS() {}
inline void Windows_D2D_SoftwareRendering() {}
}  // namespace modControls
