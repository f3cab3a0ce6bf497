/*
 * Parses INI text into sections, each a case-blind map of values plus its keys in first-seen
 * order. Load reads a file and LoadFromBytes drops a leading byte order mark; both hand the text
 * to LoadFromText, which rebuilds everything. Lookups read sections_ and give a default for
 * whatever is absent.
 */
#include "halcyn/HCConfigFile.h"

#include <fstream>
#include <sstream>

bool HCConfigFile::Load(const HCString& prmPath)
{
    // Cleared first, so a file that cannot be opened leaves an empty configuration while path_
    // still names it.
    sections_.clear();
    path_ = prmPath;
    std::ifstream in(prmPath.ToUtf8(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    LoadFromBytes(text.str(), prmPath);
    return true;
}

void HCConfigFile::LoadFromBytes(std::string prmBytes, const HCString& prmPath)
{
    if (prmBytes.size() >= 3 && prmBytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        prmBytes.erase(0, 3);
    LoadFromText(HCString::FromUtf8(prmBytes));
    path_ = prmPath;
}

void HCConfigFile::LoadFromText(const HCString& prmText)
{
    sections_.clear();
    // Lines before any header land in the section with the empty name.
    Section* current = &sections_[HCString()];
    const std::wstring& t = prmText.str();
    std::size_t pos = 0;
    // "<=" lets a text without a final newline keep its last line; a trailing newline yields one
    // more empty line, which is skipped.
    while (pos <= t.size())
    {
        std::size_t end = t.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = t.size();
        HCString line(t.substr(pos, end - pos));
        pos = end + 1;
        line.Trim();
        if (line.empty() || line[0] == L';' || line[0] == L'#')
            continue;
        if (line[0] == L'[')
        {
            std::size_t close = line.Find(L']');
            // Without "]" the rest of the line is the name; for "[ab]" close is 3, so 2 characters
            // from 1 give "ab". A repeated header adds to the same section.
            HCString name = line.SubStr(1, close == HCString::npos ? HCString::npos : close - 1);
            current = &sections_[name.Trim()];
            continue;
        }
        std::size_t eq = line.Find(L'=');
        if (eq == HCString::npos)
            continue;
        HCString key = line.SubStr(0, eq);
        HCString value = line.SubStr(eq + 1);
        key.Trim();
        value.Trim();
        if (key.empty())
            continue;
        // A repeated key keeps its first place in order, and its later value replaces the earlier
        // one.
        if (current->values.find(key) == current->values.end())
            current->order.push_back(key);
        current->values[key] = value;
    }
}

HCString HCConfigFile::Get(const HCString& prmSection, const HCString& prmKey,
                           const HCString& prmDefault) const
{
    auto s = sections_.find(prmSection);
    if (s == sections_.end())
        return prmDefault;
    auto v = s->second.values.find(prmKey);
    return v == s->second.values.end() ? prmDefault : v->second;
}

bool HCConfigFile::Has(const HCString& prmSection, const HCString& prmKey) const
{
    auto s = sections_.find(prmSection);
    return s != sections_.end() && s->second.values.count(prmKey) != 0;
}

std::vector<HCString> HCConfigFile::GetKeys(const HCString& prmSection) const
{
    auto s = sections_.find(prmSection);
    return s == sections_.end() ? std::vector<HCString>() : s->second.order;
}
