#pragma once
// An INI file: "[section]" lines, "key=value" lines, ";" or "#" comment lines.
// Sections and keys compare without regard to case; values are trimmed.
#include "halcyn/HCString.h"

#include <map>
#include <string>
#include <vector>

class HCConfigFile
{
public:
    // False when the file cannot be read; the configuration is then empty.
    bool Load(const HCString& prmPath);
    // The file's bytes (UTF-8, a byte order mark skipped) as read by the caller from prmPath.
    void LoadFromBytes(std::string prmBytes, const HCString& prmPath);
    void LoadFromText(const HCString& prmText);

    HCString Get(const HCString& prmSection, const HCString& prmKey,
                 const HCString& prmDefault = HCString()) const;
    bool Has(const HCString& prmSection, const HCString& prmKey) const;
    // The keys of a section in file order.
    std::vector<HCString> GetKeys(const HCString& prmSection) const;
    const HCString& GetPath() const { return path_; }

private:
    struct NoCase
    {
        bool operator()(const HCString& a, const HCString& b) const { return a.CompareNoCase(b) < 0; }
    };
    struct Section
    {
        std::map<HCString, HCString, NoCase> values;
        std::vector<HCString> order;
    };
    std::map<HCString, Section, NoCase> sections_;
    HCString path_;
};
