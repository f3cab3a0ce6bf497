/*
 * Writes a bitmap as a PNG under the artifacts folder, creating the folder if needed, and returns
 * the file's full path; a failed save raises std::runtime_error.
 */
#include "testsupport/Artifacts.h"

#include "vcl/graphics/QtGraphics.h"

#include <filesystem>
#include <stdexcept>

std::string SaveArtifactPng(const TBitmap& prmBitmap, const std::string& prmFileName)
{
    const std::filesystem::path folder(PLANDECK_ARTIFACTS_DIR);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / prmFileName).string();
    if (!BitmapImage(prmBitmap).save(QString::fromStdString(path), "PNG"))
    {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}
