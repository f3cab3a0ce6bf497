/*
 * Gives one test a fresh home folder: the constructor makes a uniquely named temporary folder and
 * points the home variable at it, and the destructor deletes the folder and unsets the variable.
 */
#pragma once

// Points PLANDECK_HOME at a fresh temporary folder for one test and removes it afterwards.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class TempHome
{
public:
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plandeck-com-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so afterwards pattern holds the path of the
        // folder it created.
        if (mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
        setenv("PLANDECK_HOME", path_.c_str(), 1);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        unsetenv("PLANDECK_HOME");
    }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
