#pragma once

#include "system/SettingsSearch.h"

#include <QString>

class CSettingsIni;

// Binding an INI store to a settings file by name (CSettingsIni.Filename_App).
namespace SettingsLocation {

// Binds the store to the settings file "name" (empty: the start executable's
// name with the extension "ini"): the file found by the search for reading,
// else the file of that name in the place the search for writing gives
// (created folder, permissions opened; the file itself is not created).
// Without any place the store stays without a file. Does not read the file.
// The search chooses its own write test, so both flags are ignored.
void Filename_App(CSettingsIni& store, bool writeTest, const QString& name, bool writing);

}  // namespace SettingsLocation
