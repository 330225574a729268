#pragma once

// Registers the settings dialogs of this library with the main window's
// dialog registry, one factory per row key. Called once at start-up.
void RegisterSettingsDialogs();
