/*
 * Maps a fixed list of picture names and two script names onto accessor functions. Each picture
 * accessor passes its own name to Picture(), which checks it against kPictureNames and only then
 * asks modPictures::Resource for the picture, so loading and keeping stay with that loader. The
 * script accessors hand their name and argument list to DesktopServices::RunBundleScript and
 * return its text unchanged. UpdateService_Arguments builds the argument list the update script
 * takes. The Internal functions let tests point the loader at another folder and read how many
 * files it opened.
 */
#include "ProgramResources.h"

#include "system/BundleScripts.h"

#include <array>

namespace ProgramResources {
namespace {

// The array size must equal the number of names listed, since more names than the size fail to
// compile. Order matters only to PictureNames(), which reports names in this order. Each accessor
// below needs its name present here, or it gets null.
const std::array<const char*, 76> kPictureNames{{
        "pv_service_48",
        "pv_service_96",
        "picVLMPedavo_162",
        "picVLMPedavo_324",
        "picCmd_Calendar_16",
        "picCmd_Calendar_24",
        "picCmd_Calendar_32",
        "picCmd_Calendar_48",
        "picCmd_Copy_16",
        "picCmd_Copy_24",
        "picCmd_Copy_32",
        "picCmd_Copy_48",
        "picCmd_Cut_16",
        "picCmd_Cut_24",
        "picCmd_Cut_32",
        "picCmd_Cut_48",
        "picCmd_Paste_16",
        "picCmd_Paste_24",
        "picCmd_Paste_32",
        "picCmd_Paste_48",
        "picCmd_Points_16",
        "picCmd_Points_24",
        "picCmd_Points_32",
        "picCmd_Points_48",
        "picCmd_Add_16",
        "picCmd_Add_24",
        "picCmd_Add_32",
        "picCmd_Add_48",
        "picCmd_Edit_16",
        "picCmd_Edit_24",
        "picCmd_Edit_32",
        "picCmd_Edit_48",
        "picCmd_Delete_16",
        "picCmd_Delete_24",
        "picCmd_Delete_32",
        "picCmd_Delete_48",
        "picCmd_Find_16",
        "picCmd_Find_24",
        "picCmd_Find_32",
        "picCmd_Find_48",
        "picCmd_Folder_16",
        "picCmd_Folder_24",
        "picCmd_Folder_32",
        "picCmd_Folder_48",
        "picCmd_FolderOpen_16",
        "picCmd_FolderOpen_24",
        "picCmd_FolderOpen_32",
        "picCmd_FolderOpen_48",
        "picCmd_Print_16",
        "picCmd_Print_24",
        "picCmd_Print_32",
        "picCmd_Print_48",
        "picCmd_PrintCurrentPage_16",
        "picCmd_PrintCurrentPage_24",
        "picCmd_PrintCurrentPage_32",
        "picCmd_PrintCurrentPage_48",
        "picCmd_PrintProperties_16",
        "picCmd_PrintProperties_24",
        "picCmd_PrintProperties_32",
        "picCmd_PrintProperties_48",
        "picCmd_ArrowLeftFirst_16",
        "picCmd_ArrowLeftFirst_24",
        "picCmd_ArrowLeftFirst_32",
        "picCmd_ArrowLeftFirst_48",
        "picCmd_ArrowRight_16",
        "picCmd_ArrowRight_24",
        "picCmd_ArrowRight_32",
        "picCmd_ArrowRight_48",
        "picCmd_ArrowRightLast_16",
        "picCmd_ArrowRightLast_24",
        "picCmd_ArrowRightLast_32",
        "picCmd_ArrowRightLast_48",
        "picCmd_ArrowLeft_16",
        "picCmd_ArrowLeft_24",
        "picCmd_ArrowLeft_32",
        "picCmd_ArrowLeft_48"
}};

// A linear search with exact, case-sensitive comparison, so a miss costs 76 comparisons.
// "picCmd_Copy_16" matches, "piccmd_copy_16" does not.
bool IsPictureName(const QString& name) {
    for (const char* known : kPictureNames) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

}  // namespace

// The name check comes first, so an unknown name answers null without ever reaching the loader,
// its cache or its open count.
PictureRef Picture(const QString& name) {
    if (!IsPictureName(name))
        return nullptr;
    // The look's loader opens and keeps the file, so an accessor and a
    // request of the same name there share one picture object.
    return modPictures::Resource(name);
}

// A fresh list is built from the table on each call, so callers may change it freely.
QStringList PictureNames() {
    QStringList names;
    for (const char* name : kPictureNames)
        names << QString::fromLatin1(name);
    return names;
}

// The accessors differ only in the literal they pass. Each literal must match a table entry
// exactly, or that accessor answers null on every call.
PictureRef pv_service_48() { return Picture(QStringLiteral("pv_service_48")); }
PictureRef pv_service_96() { return Picture(QStringLiteral("pv_service_96")); }
PictureRef picVLMPedavo_162() { return Picture(QStringLiteral("picVLMPedavo_162")); }
PictureRef picVLMPedavo_324() { return Picture(QStringLiteral("picVLMPedavo_324")); }
PictureRef picCmd_Calendar_16() { return Picture(QStringLiteral("picCmd_Calendar_16")); }
PictureRef picCmd_Calendar_24() { return Picture(QStringLiteral("picCmd_Calendar_24")); }
PictureRef picCmd_Calendar_32() { return Picture(QStringLiteral("picCmd_Calendar_32")); }
PictureRef picCmd_Calendar_48() { return Picture(QStringLiteral("picCmd_Calendar_48")); }
PictureRef picCmd_Copy_16() { return Picture(QStringLiteral("picCmd_Copy_16")); }
PictureRef picCmd_Copy_24() { return Picture(QStringLiteral("picCmd_Copy_24")); }
PictureRef picCmd_Copy_32() { return Picture(QStringLiteral("picCmd_Copy_32")); }
PictureRef picCmd_Copy_48() { return Picture(QStringLiteral("picCmd_Copy_48")); }
PictureRef picCmd_Cut_16() { return Picture(QStringLiteral("picCmd_Cut_16")); }
PictureRef picCmd_Cut_24() { return Picture(QStringLiteral("picCmd_Cut_24")); }
PictureRef picCmd_Cut_32() { return Picture(QStringLiteral("picCmd_Cut_32")); }
PictureRef picCmd_Cut_48() { return Picture(QStringLiteral("picCmd_Cut_48")); }
PictureRef picCmd_Paste_16() { return Picture(QStringLiteral("picCmd_Paste_16")); }
PictureRef picCmd_Paste_24() { return Picture(QStringLiteral("picCmd_Paste_24")); }
PictureRef picCmd_Paste_32() { return Picture(QStringLiteral("picCmd_Paste_32")); }
PictureRef picCmd_Paste_48() { return Picture(QStringLiteral("picCmd_Paste_48")); }
PictureRef picCmd_Points_16() { return Picture(QStringLiteral("picCmd_Points_16")); }
PictureRef picCmd_Points_24() { return Picture(QStringLiteral("picCmd_Points_24")); }
PictureRef picCmd_Points_32() { return Picture(QStringLiteral("picCmd_Points_32")); }
PictureRef picCmd_Points_48() { return Picture(QStringLiteral("picCmd_Points_48")); }
PictureRef picCmd_Add_16() { return Picture(QStringLiteral("picCmd_Add_16")); }
PictureRef picCmd_Add_24() { return Picture(QStringLiteral("picCmd_Add_24")); }
PictureRef picCmd_Add_32() { return Picture(QStringLiteral("picCmd_Add_32")); }
PictureRef picCmd_Add_48() { return Picture(QStringLiteral("picCmd_Add_48")); }
PictureRef picCmd_Edit_16() { return Picture(QStringLiteral("picCmd_Edit_16")); }
PictureRef picCmd_Edit_24() { return Picture(QStringLiteral("picCmd_Edit_24")); }
PictureRef picCmd_Edit_32() { return Picture(QStringLiteral("picCmd_Edit_32")); }
PictureRef picCmd_Edit_48() { return Picture(QStringLiteral("picCmd_Edit_48")); }
PictureRef picCmd_Delete_16() { return Picture(QStringLiteral("picCmd_Delete_16")); }
PictureRef picCmd_Delete_24() { return Picture(QStringLiteral("picCmd_Delete_24")); }
PictureRef picCmd_Delete_32() { return Picture(QStringLiteral("picCmd_Delete_32")); }
PictureRef picCmd_Delete_48() { return Picture(QStringLiteral("picCmd_Delete_48")); }
PictureRef picCmd_Find_16() { return Picture(QStringLiteral("picCmd_Find_16")); }
PictureRef picCmd_Find_24() { return Picture(QStringLiteral("picCmd_Find_24")); }
PictureRef picCmd_Find_32() { return Picture(QStringLiteral("picCmd_Find_32")); }
PictureRef picCmd_Find_48() { return Picture(QStringLiteral("picCmd_Find_48")); }
PictureRef picCmd_Folder_16() { return Picture(QStringLiteral("picCmd_Folder_16")); }
PictureRef picCmd_Folder_24() { return Picture(QStringLiteral("picCmd_Folder_24")); }
PictureRef picCmd_Folder_32() { return Picture(QStringLiteral("picCmd_Folder_32")); }
PictureRef picCmd_Folder_48() { return Picture(QStringLiteral("picCmd_Folder_48")); }
PictureRef picCmd_FolderOpen_16() { return Picture(QStringLiteral("picCmd_FolderOpen_16")); }
PictureRef picCmd_FolderOpen_24() { return Picture(QStringLiteral("picCmd_FolderOpen_24")); }
PictureRef picCmd_FolderOpen_32() { return Picture(QStringLiteral("picCmd_FolderOpen_32")); }
PictureRef picCmd_FolderOpen_48() { return Picture(QStringLiteral("picCmd_FolderOpen_48")); }
PictureRef picCmd_Print_16() { return Picture(QStringLiteral("picCmd_Print_16")); }
PictureRef picCmd_Print_24() { return Picture(QStringLiteral("picCmd_Print_24")); }
PictureRef picCmd_Print_32() { return Picture(QStringLiteral("picCmd_Print_32")); }
PictureRef picCmd_Print_48() { return Picture(QStringLiteral("picCmd_Print_48")); }
PictureRef picCmd_PrintCurrentPage_16() { return Picture(QStringLiteral("picCmd_PrintCurrentPage_16")); }
PictureRef picCmd_PrintCurrentPage_24() { return Picture(QStringLiteral("picCmd_PrintCurrentPage_24")); }
PictureRef picCmd_PrintCurrentPage_32() { return Picture(QStringLiteral("picCmd_PrintCurrentPage_32")); }
PictureRef picCmd_PrintCurrentPage_48() { return Picture(QStringLiteral("picCmd_PrintCurrentPage_48")); }
PictureRef picCmd_PrintProperties_16() { return Picture(QStringLiteral("picCmd_PrintProperties_16")); }
PictureRef picCmd_PrintProperties_24() { return Picture(QStringLiteral("picCmd_PrintProperties_24")); }
PictureRef picCmd_PrintProperties_32() { return Picture(QStringLiteral("picCmd_PrintProperties_32")); }
PictureRef picCmd_PrintProperties_48() { return Picture(QStringLiteral("picCmd_PrintProperties_48")); }
PictureRef picCmd_ArrowLeftFirst_16() { return Picture(QStringLiteral("picCmd_ArrowLeftFirst_16")); }
PictureRef picCmd_ArrowLeftFirst_24() { return Picture(QStringLiteral("picCmd_ArrowLeftFirst_24")); }
PictureRef picCmd_ArrowLeftFirst_32() { return Picture(QStringLiteral("picCmd_ArrowLeftFirst_32")); }
PictureRef picCmd_ArrowLeftFirst_48() { return Picture(QStringLiteral("picCmd_ArrowLeftFirst_48")); }
PictureRef picCmd_ArrowRight_16() { return Picture(QStringLiteral("picCmd_ArrowRight_16")); }
PictureRef picCmd_ArrowRight_24() { return Picture(QStringLiteral("picCmd_ArrowRight_24")); }
PictureRef picCmd_ArrowRight_32() { return Picture(QStringLiteral("picCmd_ArrowRight_32")); }
PictureRef picCmd_ArrowRight_48() { return Picture(QStringLiteral("picCmd_ArrowRight_48")); }
PictureRef picCmd_ArrowRightLast_16() { return Picture(QStringLiteral("picCmd_ArrowRightLast_16")); }
PictureRef picCmd_ArrowRightLast_24() { return Picture(QStringLiteral("picCmd_ArrowRightLast_24")); }
PictureRef picCmd_ArrowRightLast_32() { return Picture(QStringLiteral("picCmd_ArrowRightLast_32")); }
PictureRef picCmd_ArrowRightLast_48() { return Picture(QStringLiteral("picCmd_ArrowRightLast_48")); }
PictureRef picCmd_ArrowLeft_16() { return Picture(QStringLiteral("picCmd_ArrowLeft_16")); }
PictureRef picCmd_ArrowLeft_24() { return Picture(QStringLiteral("picCmd_ArrowLeft_24")); }
PictureRef picCmd_ArrowLeft_32() { return Picture(QStringLiteral("picCmd_ArrowLeft_32")); }
PictureRef picCmd_ArrowLeft_48() { return Picture(QStringLiteral("picCmd_ArrowLeft_48")); }

// The script is named by the function's own name and the arguments are passed through as given.
// The result text comes back unchanged, so the caller compares it against the script's result
// codes.
QString AppleScript_ReplaceFileWithPerm(const VariantList& arguments) {
    return DesktopServices::RunBundleScript(QStringLiteral("AppleScript_ReplaceFileWithPerm"), arguments);
}

// Same pattern as above; UpdateService_Arguments builds the seven arguments in the order this
// script takes them.
QString AppleScript_update_service(const VariantList& arguments) {
    return DesktopServices::RunBundleScript(QStringLiteral("AppleScript_update_service"), arguments);
}

VariantList UpdateService_Arguments(const QString& archivePath, const QString& archiveFolderPath,
                                    const QString& bundlePath, const QString& bundleFolderPath,
                                    const QString& applicationName, const QString& versionText) {
    QString name = applicationName;
    name.replace(QLatin1Char(' '), QStringLiteral("\\ "));
    // Only the first eight characters are compared, ignoring case. "/volumes/Disk/App" gives
    // "/volumes" and counts, while "/Applications" gives "/Applica" and does not. A path shorter
    // than eight characters never counts.
    const bool onMountedVolume = bundleFolderPath.left(8).compare(QLatin1String("/Volumes"), Qt::CaseInsensitive) == 0;
    // The flag travels as a 64-bit integer, 4 or 2, as the seventh and last argument after the six
    // strings.
    return VariantList{Variant(archivePath), Variant(archiveFolderPath), Variant(bundlePath),
                       Variant(bundleFolderPath), Variant(name), Variant(versionText),
                       Variant(qint64(onMountedVolume ? 4 : 2))};
}

namespace Internal {

// The folder is set before the cache is emptied, so the next picture request, from an accessor or
// from the look, reopens its file from the new folder.
void SetPictureFolderForTests(const QString& nativePath) {
    modPictures::SetResourcesDir(nativePath);
    modPictures::Internal::ForgetPicturesForTests();
}

// Reads the loader's counter; this code keeps no count of its own.
int PictureLoadCount() { return modPictures::Internal::PictureOpenCount(); }

}  // namespace Internal

}  // namespace ProgramResources
