#pragma once

#include "core/values/Variant.h"
#include "ui/look/Pictures.h"

#include <QString>
#include <QStringList>

// The program's pictures and scripts, shipped as files in the bundle's
// Contents/Resources folder. Each resource is reached through an accessor of
// its own name, so no other code names their files.
//
// A picture accessor loads "<name>.png" on first use and answers the very
// same picture object on every later call (the about box recognises its
// product picture by that identity). A file that is missing or unreadable
// gives none and is tried again on the next call. Loading and keeping are the
// look's picture loader's (modPictures::Resource), so an accessor answers the
// same object as a request of that name there. Main thread (the cache is not
// locked).
//
// A script accessor runs "<name>.scpt" with its argument list and answers the
// script's result text; nothing is cached.
namespace ProgramResources {

// The application icon, the product picture and the command icons
// (stem_size, size in pixels).
PictureRef pv_service_48();
PictureRef pv_service_96();
PictureRef picVLMPedavo_162();
PictureRef picVLMPedavo_324();
PictureRef picCmd_Calendar_16();
PictureRef picCmd_Calendar_24();
PictureRef picCmd_Calendar_32();
PictureRef picCmd_Calendar_48();
PictureRef picCmd_Copy_16();
PictureRef picCmd_Copy_24();
PictureRef picCmd_Copy_32();
PictureRef picCmd_Copy_48();
PictureRef picCmd_Cut_16();
PictureRef picCmd_Cut_24();
PictureRef picCmd_Cut_32();
PictureRef picCmd_Cut_48();
PictureRef picCmd_Paste_16();
PictureRef picCmd_Paste_24();
PictureRef picCmd_Paste_32();
PictureRef picCmd_Paste_48();
PictureRef picCmd_Points_16();
PictureRef picCmd_Points_24();
PictureRef picCmd_Points_32();
PictureRef picCmd_Points_48();
PictureRef picCmd_Add_16();
PictureRef picCmd_Add_24();
PictureRef picCmd_Add_32();
PictureRef picCmd_Add_48();
PictureRef picCmd_Edit_16();
PictureRef picCmd_Edit_24();
PictureRef picCmd_Edit_32();
PictureRef picCmd_Edit_48();
PictureRef picCmd_Delete_16();
PictureRef picCmd_Delete_24();
PictureRef picCmd_Delete_32();
PictureRef picCmd_Delete_48();
PictureRef picCmd_Find_16();
PictureRef picCmd_Find_24();
PictureRef picCmd_Find_32();
PictureRef picCmd_Find_48();
PictureRef picCmd_Folder_16();
PictureRef picCmd_Folder_24();
PictureRef picCmd_Folder_32();
PictureRef picCmd_Folder_48();
PictureRef picCmd_FolderOpen_16();
PictureRef picCmd_FolderOpen_24();
PictureRef picCmd_FolderOpen_32();
PictureRef picCmd_FolderOpen_48();
PictureRef picCmd_Print_16();
PictureRef picCmd_Print_24();
PictureRef picCmd_Print_32();
PictureRef picCmd_Print_48();
PictureRef picCmd_PrintCurrentPage_16();
PictureRef picCmd_PrintCurrentPage_24();
PictureRef picCmd_PrintCurrentPage_32();
PictureRef picCmd_PrintCurrentPage_48();
PictureRef picCmd_PrintProperties_16();
PictureRef picCmd_PrintProperties_24();
PictureRef picCmd_PrintProperties_32();
PictureRef picCmd_PrintProperties_48();
PictureRef picCmd_ArrowLeftFirst_16();
PictureRef picCmd_ArrowLeftFirst_24();
PictureRef picCmd_ArrowLeftFirst_32();
PictureRef picCmd_ArrowLeftFirst_48();
PictureRef picCmd_ArrowRight_16();
PictureRef picCmd_ArrowRight_24();
PictureRef picCmd_ArrowRight_32();
PictureRef picCmd_ArrowRight_48();
PictureRef picCmd_ArrowRightLast_16();
PictureRef picCmd_ArrowRightLast_24();
PictureRef picCmd_ArrowRightLast_32();
PictureRef picCmd_ArrowRightLast_48();
PictureRef picCmd_ArrowLeft_16();
PictureRef picCmd_ArrowLeft_24();
PictureRef picCmd_ArrowLeft_32();
PictureRef picCmd_ArrowLeft_48();

// The picture of that resource name through its cache slot (the accessors
// use it); none for a name that is no picture resource.
PictureRef Picture(const QString& name);
// Every picture resource name, in the order above (76 names).
QStringList PictureNames();

// Replaces the file at position 1 by the file at position 0 with the
// administrator's permission; answers "0" when replaced.
QString AppleScript_ReplaceFileWithPerm(const VariantList& arguments);
// Unpacks the update archive and puts the new version in place of the
// current one; answers 0 installed, 5 no archive, 10 unpacking failed,
// 20 renaming failed or cancelled, 30 moving failed.
QString AppleScript_update_service(const VariantList& arguments);

// The seven arguments of AppleScript_update_service: the archive's path, its
// folder's path, the bundle's path, the bundle folder's path, the application
// name with every blank written as backslash + blank, the version text, and
// the integer 4 when the bundle folder's path starts with "/Volumes" (letter
// case not counted), else 2.
VariantList UpdateService_Arguments(const QString& archivePath, const QString& archiveFolderPath,
                                    const QString& bundlePath, const QString& bundleFolderPath,
                                    const QString& applicationName, const QString& versionText);

namespace Internal {
// Tests: reads the pictures from this folder ("" returns to the bundle's
// Contents/Resources) and empties the loader's cache (the look's requests
// share it).
void SetPictureFolderForTests(const QString& nativePath);
// How many times a picture file was opened (tests).
int PictureLoadCount();
}  // namespace Internal

}  // namespace ProgramResources
