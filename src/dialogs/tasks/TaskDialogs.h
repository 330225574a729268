#pragma once

// Registers the task editors of this library with the main window's dialog
// registry, one factory per row key of the task page ("new" included).
// Called once at start-up.
void RegisterTaskDialogs();
