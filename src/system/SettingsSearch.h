#pragma once

#include <QString>

#include "system/FolderItem.h"

// The settings-file search (module modFiles): which of four places holds a
// settings file to read, and which place takes one to be written.
//
//   program    the program folder (the folder that holds the bundle)
//   portable   its child "Anwendung"
//   documents  <documents>/<application title>/Einstellungen
//   shared     <shared application data>/<application title>
//
// On the way the search creates the documents and shared folders it needs,
// opens their permissions for shared use, and moves a settings file away from
// a program folder that is the desktop or the applications folder. It keeps
// no state and shows no message; a place that fails its checks gives none and
// the search goes on. Main thread.
//
// Every candidate takes: the folder (receives the result or none), the
// write-test flag, a file name (may be empty) and the writing flag (true when
// a place to write is sought).
namespace modFiles {

// First of program, portable, documents, shared that gives a folder (reading).
FolderItem FolderItem_Ini_Read(const QString& name, bool writeTest);
// First of shared, program, documents that gives a folder (writing, no name).
FolderItem FolderItem_Ini_Write(bool writeTest);

void FolderItem_Ini_App(FolderItem& folder, bool writeTest, const QString& name, bool writing);
void FolderItem_Ini_AppStick(FolderItem& folder, bool writeTest, const QString& name, bool writing);
void FolderItem_Ini_Documents(FolderItem& folder, bool writeTest, const QString& name, bool writing);
void FolderItem_Ini_SharedAppData(FolderItem& folder, bool writeTest, const QString& name, bool writing);

// Clears the folder unless it is an existing folder that (with the write-test
// flag) is the desktop or takes a file.
void FolderItem_Ini_CheckFolder(FolderItem& folder, bool writeTest);
// Clears the folder unless it holds an item "name", or writing is sought.
void FolderItem_Ini_CheckFilename(FolderItem& folder, const QString& name, bool writing);
// Moves the settings file into the documents place when that exists and
// takes files; otherwise the file stays.
void FolderItem_Ini_MoveToDocuments(const FolderItem& file);

}  // namespace modFiles
