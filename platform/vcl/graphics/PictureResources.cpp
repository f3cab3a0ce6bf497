/*
 * Keeps one process-wide map from upper-cased picture names to generators. Registering, checking
 * and generating all upper-case the name first, so lookups ignore case.
 */
#include "vcl/graphics/PictureResources.h"

#include "vcl/graphics/TBitmap.h"

#include <map>

namespace
{
std::map<String, TPictureGenerator>& Generators()
{
    // A function-local static, so the map exists at the first registration whatever order the
    // program's static initialisers run in.
    static std::map<String, TPictureGenerator> generators;
    return generators;
}
} // namespace

void RegisterPictureResource(const String& prmName, TPictureGenerator prmGenerator)
{
    Generators()[UpperCase(prmName)] = std::move(prmGenerator);
}

bool PictureResourceExists(const String& prmName)
{
    return Generators().count(UpperCase(prmName)) != 0;
}

bool GeneratePictureResource(const String& prmName, TBitmap& prmBitmap)
{
    const auto found = Generators().find(UpperCase(prmName));
    // A name registered with an empty generator counts as existing but generates nothing, so false
    // is returned here.
    if (found == Generators().end() || !found->second)
    {
        return false;
    }
    // Transparency is reset and the bitmap is emptied before the generator runs, so it always
    // starts from a blank, opaque 0 x 0 picture and must set the size itself.
    prmBitmap.Transparent = false;
    prmBitmap.SetSize(0, 0);
    found->second(prmBitmap);
    return true;
}
