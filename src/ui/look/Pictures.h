#pragma once

#include <QImage>
#include <QString>
#include <memory>

// A picture of the program: an image shared by reference. Its identity (the
// object, not its pixels) keys the variant caches of modGraphics.
using Picture = QImage;
using PictureRef = std::shared_ptr<const Picture>;

// The PNG pictures of the program's resources (Contents/Resources of the
// bundle, found as <application dir>/../Resources). Each picture is opened at
// its first successful request and kept for the rest of the run, so every
// request of a name answers the same object; a resource that yields no picture
// answers nullptr and is tried again at the next request. This is the
// program's only picture loader: the application's named picture accessors
// (ProgramResources) answer its objects. Main thread (the cache is not locked).
namespace modPictures {

// The resources folder in use.
QString ResourcesDir();
// Replaces the folder (tests); the empty text goes back to the bundle's folder.
// Pictures already opened stay.
void SetResourcesDir(const QString& folder);

// The picture of the resource file <name>.png, e.g. "picCmd_Add_16".
PictureRef Resource(const QString& name);

// picCmd_<Family>_<Size>: the command-icon pictures (families Add, Delete, Edit,
// Find, Folder, FolderOpen, Calendar, Cut, Copy, Paste, Print, PrintCurrentPage,
// PrintProperties, ArrowLeft, ArrowLeftFirst, ArrowRight, ArrowRightLast,
// Points; sizes 16, 24, 32, 48).
PictureRef picCmd(const QString& family, int size);

namespace Internal {
// Tests: forgets every opened picture (the next request opens its file again)
// and sets the open count to 0.
void ForgetPicturesForTests();
// How many times a picture file that exists was opened, readable or not (tests).
int PictureOpenCount();
}  // namespace Internal

}  // namespace modPictures
