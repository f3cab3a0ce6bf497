#pragma once

// The attributes of a connection string: "key=value" pairs separated by ";". Keys are matched
// without regard to case; blanks around keys, "=" and values are dropped; a value may be enclosed in
// double or single quotes, inside which ";" is plain text and the quote itself is written twice.
//
// Connection strings carry passwords, so nothing here ever puts a value into an error text, and an
// attribute is named in one only where its name cannot be the tail of a password that was written
// without quotes.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ADODB
{

class ConnectionString
{
public:
    struct Attribute
    {
        std::wstring key;
        std::wstring value;
        // The attribute before this one is a password, so this key may be part of its value.
        bool followsPassword = false;
    };

    // Throws ComError E_INVALIDARG when the text is not a list of attributes.
    static ConnectionString Parse(std::wstring_view text);

    // The value of the last attribute named by one of `keys`, or null when there is none.
    const std::wstring* Find(std::initializer_list<std::wstring_view> keys) const;
    // Throws ComError E_INVALIDARG for the first attribute whose key is not one of `known`.
    void CheckKeys(std::initializer_list<std::wstring_view> known, std::wstring_view provider) const;

    const std::vector<Attribute>& Attributes() const { return attributes_; }

    // "Password" and "Pwd", in any case.
    static bool IsPasswordKey(std::wstring_view key);
    // The text with every password value replaced by asterisks. Takes malformed text too: a value with
    // no closing quote is masked to the end, an attribute that does not parse is masked whole.
    static std::wstring MaskPasswords(std::wstring_view text);

private:
    // "attribute 3 ("Host")", or without the name where it might belong to a password.
    std::wstring Label(size_t index) const;

    std::vector<Attribute> attributes_;
};

} // namespace ADODB
