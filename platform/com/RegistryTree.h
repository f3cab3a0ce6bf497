#pragma once

// One registry hive in memory: a tree of keys, each with named string values, and the hive's text
// form on disk.
//
// Key paths are key names joined by backslashes ("CLSID\{...}\LocalServer32"); empty names between
// backslashes are skipped, so a leading or trailing backslash does not matter. Key and value names
// compare without regard to ASCII case and keep the spelling they were created with. The value name ""
// is the key's default value.
//
// Text form (UTF-8), written in name order so that the same tree always gives the same text:
//
//     plandeck-registry 1
//     key "CLSID" "{232696B0-DCD3-40C4-B93B-25528D6CBEFC}"
//     value "" "OstrelManager Class"
//     value "AppID" "{5CCB10E1-41C5-4ACA-BCAD-8D9821D5F18B}"
//     key "CLSID" "{232696B0-DCD3-40C4-B93B-25528D6CBEFC}" "Programmable"
//
// The first line names the format. A "key" line lists the names of a key's path, each quoted; the
// "value" lines after it belong to that key (name, then data). Every key has a line, so empty keys
// survive. Inside quotes a backslash escapes: \\ \" \n \r \t, and \xHH for any other control
// character; every other character stands for itself. Blank lines and lines starting with '#' are
// ignored. Anything else makes the file damaged: it is reported, never read as empty.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A hive file that cannot be read or written; the text names the file and, for a damaged file, the
// line ("path:line: reason").
class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct RegistryValue
{
    std::wstring name;
    std::wstring data;
};

class RegistryTree
{
public:
    RegistryTree();
    RegistryTree(RegistryTree&&) noexcept;
    RegistryTree& operator=(RegistryTree&&) noexcept;
    ~RegistryTree();

    bool KeyExists(std::wstring_view path) const;
    std::optional<std::wstring> GetValue(std::wstring_view path, std::wstring_view name) const;
    // Names of the direct subkeys / the values of a key, in name order; empty for a missing key.
    std::vector<std::wstring> SubKeys(std::wstring_view path) const;
    std::vector<RegistryValue> Values(std::wstring_view path) const;

    // Creates the key and every missing parent.
    void CreateKey(std::wstring_view path);
    // Creates the key when missing and sets (or replaces) the value.
    void SetValue(std::wstring_view path, std::wstring_view name, std::wstring_view data);
    // False when there was nothing to delete.
    bool DeleteValue(std::wstring_view path, std::wstring_view name);
    // Removes the key with all its subkeys and values. The hive's root cannot be deleted
    // (std::invalid_argument).
    bool DeleteTree(std::wstring_view path);

    std::string ToText() const;
    // Throws RegistryError "<file>:<line>: reason" for text that is not in the format above.
    static RegistryTree FromText(std::string_view text, const std::string& file);

private:
    struct Key;
    const Key* Find(std::wstring_view path) const;
    Key* Create(std::wstring_view path);

    std::unique_ptr<Key> root_;
};
