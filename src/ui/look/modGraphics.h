#pragma once

#include "Pictures.h"

// Greyed and white variants of pictures. Each variant is made once per source
// picture object (its identity) and kept, with its source, for the rest of the
// run. Main thread only.
namespace modGraphics {

// The source's size and transparency; every pixel becomes the grey of its HSV
// value times 75 / 100 (white, red, green, blue -> 191; black stays black).
// nullptr for nullptr.
PictureRef Picture_Grayed(const PictureRef& source);
// The source's size and transparency in Color_White: a white silhouette.
PictureRef Picture_Whited(const PictureRef& source);

}  // namespace modGraphics
