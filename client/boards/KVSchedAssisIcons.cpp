// Build step: writes the scheduler assistant's icons as "<folder>/<name>.BMP".
#include "boards/KVSchedAssisPictures.h"

#include "vcl/graphics/PictureResources.h"
#include "vcl/graphics/TBitmap.h"

#include <exception>
#include <filesystem>
#include <iostream>

// Returns 2 for a wrong argument count, 1 when a std::exception escapes, and 0 once every name in
// AssistantIconNames is written as a BMP.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: assistant_icons <folder>\n";
        return 2;
    }
    try
    {
        const std::filesystem::path folder(argv[1]);
        std::filesystem::create_directories(folder);
        // Registration must come first, because GeneratePictureResource draws each name through
        // the function registered for it.
        RegisterAssistantPictures();
        for (const String& name : AssistantIconNames())
        {
            TBitmap icon;
            GeneratePictureResource(name, icon);
            icon.SaveToFile((folder / (name + L".BMP")).wstring());
        }
    }
    catch (const std::exception& error)
    {
        std::cerr << "assistant_icons: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
