#pragma once
// Pictures saved for people to look at, never compared: PNG files under the build's artifacts folder.
#include "vcl/graphics/TBitmap.h"

#include <string>

// The full path of the file written; raises std::runtime_error when it cannot be written.
std::string SaveArtifactPng(const TBitmap& prmBitmap, const std::string& prmFileName);
