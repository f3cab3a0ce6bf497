/*
 * Holds a hive as a tree of Key nodes whose child and value maps are keyed by the ASCII-folded
 * name, while each node keeps its own spelling. Lookups walk SplitPath's names through the folded
 * maps, and Create inserts missing nodes on the way. ToText writes the header, then a depth-first
 * walk in folded-name order, quoting every name and data through AppendQuoted. FromText reverses
 * this line by line, with ReadQuotedList undoing the escapes, and throws RegistryError with file
 * and line on anything it does not accept.
 */
#include "com/RegistryTree.h"

#include "base/Utf.h"
#include "com/AsciiCase.h"

#include <cstdio>

namespace
{

// FromText compares the first line with this byte for byte, so a trailing carriage return fails
// it.
constexpr std::string_view kHeader = "plandeck-registry 1";

std::wstring Fold(std::wstring_view name)
{
    return FoldAsciiCase(name);
}

std::vector<std::wstring_view> SplitPath(std::wstring_view path)
{
    std::vector<std::wstring_view> names;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos)
        {
            end = path.size();
        }
        if (end > start)
        {
            names.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

void AppendQuoted(std::string& out, std::wstring_view text)
{
    out += '"';
    // Escaping works on the UTF-8 bytes, so the bytes of multi-byte characters (0x80 and up) pass
    // through unchanged.
    for (const char c : WideToUtf8(text))
    {
        const auto u = static_cast<unsigned char>(c);
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes and DEL become \xHH; byte 0x01 gives \x01, and the eight-byte
            // buffer holds those four characters and the terminator.
            if (u < 0x20 || u == 0x7F)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", u);
                out += escape;
            }
            else
            {
                out += c;
            }
        }
    }
    out += '"';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}

// Reads the quoted strings of one line after its keyword; the error text says what is wrong.
bool ReadQuotedList(std::string_view rest, std::vector<std::wstring>* items, std::string* error)
{
    // rest starts right after the keyword and must be a run of space-then-quoted items: ' "A" "B"'
    // gives A and B, and an empty rest is valid and gives no items.
    size_t i = 0;
    while (i < rest.size())
    {
        if (rest[i] != ' ')
        {
            *error = "expected a space before a quoted name";
            return false;
        }
        ++i;
        if (i >= rest.size() || rest[i] != '"')
        {
            *error = "expected a quoted name";
            return false;
        }
        ++i;
        std::string item;
        bool closed = false;
        while (i < rest.size())
        {
            const char c = rest[i++];
            if (c == '"')
            {
                closed = true;
                break;
            }
            if (c != '\\')
            {
                item += c;
                continue;
            }
            // A backslash as the last character leaves closed false, so it is reported as
            // unterminated.
            if (i >= rest.size())
            {
                break;
            }
            const char e = rest[i++];
            switch (e)
            {
            case '\\':
                item += '\\';
                break;
            case '"':
                item += '"';
                break;
            case 'n':
                item += '\n';
                break;
            case 'r':
                item += '\r';
                break;
            case 't':
                item += '\t';
                break;
            case 'x':
            {
                // Both digits must be present and hex: \x1F gives 1*16+15 = 31. The byte joins the
                // UTF-8 text, which is decoded only once the item is complete.
                const int high = i < rest.size() ? HexDigit(rest[i]) : -1;
                const int low = i + 1 < rest.size() ? HexDigit(rest[i + 1]) : -1;
                if (high < 0 || low < 0)
                {
                    *error = "bad \\x escape";
                    return false;
                }
                item += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                *error = std::string("unknown escape \\") + e;
                return false;
            }
        }
        if (!closed)
        {
            *error = "unterminated quoted name";
            return false;
        }
        items->push_back(Utf8ToWide(item));
    }
    return true;
}

} // namespace

// Child keys and values are stored under the folded name so lookups ignore ASCII case; name holds
// the spelling shown to callers, and the root's stays empty.
struct RegistryTree::Key
{
    std::wstring name;
    std::map<std::wstring, RegistryValue> values; // by folded name
    std::map<std::wstring, std::unique_ptr<Key>> keys;

    void Write(std::string& out, std::vector<std::wstring_view>& path) const
    {
        // The root gets no line unless it holds values, while every other key writes one even when
        // empty, so empty keys survive a round trip. Root values go under a bare "key" line, which
        // FromText reads as the root.
        if (!path.empty() || !values.empty())
        {
            out += "key";
            for (const std::wstring_view name : path)
            {
                out += ' ';
                AppendQuoted(out, name);
            }
            out += '\n';
            for (const auto& [folded, value] : values)
            {
                out += "value ";
                AppendQuoted(out, value.name);
                out += ' ';
                AppendQuoted(out, value.data);
                out += '\n';
            }
        }
        for (const auto& [folded, key] : keys)
        {
            path.push_back(key->name);
            key->Write(out, path);
            path.pop_back();
        }
    }
};

// The moves and the destructor are defined here, where Key is complete, as std::unique_ptr<Key>
// requires.
RegistryTree::RegistryTree() : root_(std::make_unique<Key>()) {}
RegistryTree::RegistryTree(RegistryTree&&) noexcept = default;
RegistryTree& RegistryTree::operator=(RegistryTree&&) noexcept = default;
RegistryTree::~RegistryTree() = default;

const RegistryTree::Key* RegistryTree::Find(std::wstring_view path) const
{
    const Key* key = root_.get();
    for (const std::wstring_view name : SplitPath(path))
    {
        const auto found = key->keys.find(Fold(name));
        if (found == key->keys.end())
        {
            return nullptr;
        }
        key = found->second.get();
    }
    return key;
}

RegistryTree::Key* RegistryTree::Create(std::wstring_view path)
{
    Key* key = root_.get();
    for (const std::wstring_view name : SplitPath(path))
    {
        // operator[] inserts an empty slot for a new name, which is filled here; an existing key
        // keeps the spelling it was first created with.
        std::unique_ptr<Key>& child = key->keys[Fold(name)];
        if (!child)
        {
            child = std::make_unique<Key>();
            child->name = name;
        }
        key = child.get();
    }
    return key;
}

bool RegistryTree::KeyExists(std::wstring_view path) const
{
    return Find(path) != nullptr;
}

std::optional<std::wstring> RegistryTree::GetValue(std::wstring_view path, std::wstring_view name) const
{
    if (const Key* key = Find(path))
    {
        if (const auto found = key->values.find(Fold(name)); found != key->values.end())
        {
            return found->second.data;
        }
    }
    return std::nullopt;
}

std::vector<std::wstring> RegistryTree::SubKeys(std::wstring_view path) const
{
    std::vector<std::wstring> names;
    if (const Key* key = Find(path))
    {
        for (const auto& [folded, child] : key->keys)
        {
            names.push_back(child->name);
        }
    }
    return names;
}

std::vector<RegistryValue> RegistryTree::Values(std::wstring_view path) const
{
    std::vector<RegistryValue> values;
    if (const Key* key = Find(path))
    {
        for (const auto& [folded, value] : key->values)
        {
            values.push_back(value);
        }
    }
    return values;
}

void RegistryTree::CreateKey(std::wstring_view path)
{
    Create(path);
}

void RegistryTree::SetValue(std::wstring_view path, std::wstring_view name, std::wstring_view data)
{
    // Unlike a key, the value's stored name takes the spelling of this call each time it is set.
    RegistryValue& value = Create(path)->values[Fold(name)];
    value.name = name;
    value.data = data;
}

// Checking with Find first keeps a delete on a missing key from adding that key, and so from
// changing the text Edit compares.
bool RegistryTree::DeleteValue(std::wstring_view path, std::wstring_view name)
{
    // Create only walks the path here: it exists.
    return Find(path) != nullptr && Create(path)->values.erase(Fold(name)) > 0;
}

bool RegistryTree::DeleteTree(std::wstring_view path)
{
    // A path of only backslashes also splits to nothing and is refused as the root.
    std::vector<std::wstring_view> names = SplitPath(path);
    if (names.empty())
    {
        throw std::invalid_argument("the root of a registry hive cannot be deleted");
    }
    const std::wstring last = Fold(names.back());
    names.pop_back();
    Key* parent = root_.get();
    for (const std::wstring_view name : names)
    {
        const auto found = parent->keys.find(Fold(name));
        if (found == parent->keys.end())
        {
            return false;
        }
        parent = found->second.get();
    }
    // Erasing the unique_ptr frees the whole subtree; a missing last name gives false, and no key
    // is created along the way.
    return parent->keys.erase(last) > 0;
}

std::string RegistryTree::ToText() const
{
    std::string out(kHeader);
    out += '\n';
    std::vector<std::wstring_view> path;
    root_->Write(out, path);
    return out;
}

RegistryTree RegistryTree::FromText(std::string_view text, const std::string& file)
{
    RegistryTree tree;
    Key* current = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    // lineNumber is captured by reference, so each error names the line being read when it is
    // thrown.
    const auto fail = [&](const std::string& reason)
    { return RegistryError(file + ":" + std::to_string(lineNumber) + ": " + reason); };
    while (start < text.size())
    {
        // A last line without a newline is still read; a newline at the very end adds no empty
        // line, because start then equals the size.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (lineNumber == 1)
        {
            if (line != kHeader)
            {
                throw fail("not a registry hive (expected \"" + std::string(kHeader) + "\")");
            }
            continue;
        }
        if (line.empty() || line.front() == '#')
        {
            continue;
        }
        std::vector<std::wstring> items;
        std::string error;
        // Matches "key" alone or followed by a space; "keys" falls through to unknown line.
        if (line.starts_with("key") && (line.size() == 3 || line[3] == ' '))
        {
            if (!ReadQuotedList(line.substr(3), &items, &error))
            {
                throw fail(error);
            }
            // Each key line starts again at the root, so a path listed twice merges into one key,
            // and a bare key line selects the root.
            current = tree.root_.get();
            for (const std::wstring& name : items)
            {
                if (name.empty() || name.find(L'\\') != std::wstring::npos)
                {
                    throw fail("key name empty or holding a backslash");
                }
                std::unique_ptr<Key>& child = current->keys[Fold(name)];
                if (!child)
                {
                    child = std::make_unique<Key>();
                    child->name = name;
                }
                current = child.get();
            }
        }
        else if (line.starts_with("value "))
        {
            // substr(5) keeps the space after "value", which ReadQuotedList requires before the
            // first item.
            if (!ReadQuotedList(line.substr(5), &items, &error))
            {
                throw fail(error);
            }
            if (items.size() != 2)
            {
                throw fail("a value line holds a name and a data text");
            }
            if (current == nullptr)
            {
                throw fail("value before any key line");
            }
            // A repeated value name in one key replaces the earlier one under the same folded
            // name.
            current->values[Fold(items[0])] = RegistryValue{items[0], items[1]};
        }
        else
        {
            throw fail("unknown line");
        }
    }
    // Only a text of zero bytes arrives here with no lines; a single blank line fails the header
    // check instead.
    if (lineNumber == 0)
    {
        throw RegistryError(file + ":1: empty file");
    }
    return tree;
}
