#pragma once
// Named pictures: each name has a generator that draws the picture into a bitmap (size included).
// Names are looked up ignoring case, as resource names are.
#include "vcl/rtl/VclString.h"

#include <functional>

class TBitmap;

using TPictureGenerator = std::function<void(TBitmap& prmBitmap)>;

// A later registration under the same name replaces the earlier one.
void RegisterPictureResource(const String& prmName, TPictureGenerator prmGenerator);
bool PictureResourceExists(const String& prmName);
// Draws the named picture; false when there is none.
bool GeneratePictureResource(const String& prmName, TBitmap& prmBitmap);
