/*
 * Scan walks the text once and records for each attribute its key, its unquoted value, the span of
 * the value in the text and any problem. Parse turns the tokens into attributes and throws on the
 * first problem. MaskPasswords reuses the spans to replace values in the original text. Label
 * names an attribute by its 1-based position, adding its key only where that key cannot be a
 * password's tail.
 */
#include "ado/ConnectionString.h"

#include "ado/AdoError.h"
#include "ado/TextValue.h"

#include "base/Blanks.h"

namespace ADODB
{

namespace
{
using Blanks::IsBlank;
using Blanks::Trim;

constexpr const wchar_t* kSource = L"ADODB.Connection";
// One fixed mask, whatever the value's length.
constexpr std::wstring_view kMask = L"********";

enum class Problem
{
    None,
    NoEquals,
    NoKey,
    NoClosingQuote,
    TextAfterQuote,
};

// One attribute as it stands in the text.
struct Token
{
    std::wstring_view key;
    std::wstring value;
    // Where the value stands in the text, quotes included; for a token that does not parse, the whole
    // attribute (or, without a closing quote, all that follows the "=").
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    Problem problem = Problem::None;
};

// Splits the text into tokens; stops after a value without a closing quote, which takes the rest.
std::vector<Token> Scan(std::wstring_view text)
{
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        // Blanks before an attribute and empty attributes, as in ";;", are skipped.
        while (i < n && IsBlank(text[i]))
        {
            ++i;
        }
        if (i == n)
        {
            break;
        }
        if (text[i] == L';')
        {
            ++i;
            continue;
        }
        Token token;
        const size_t begin = i;
        // The key runs to the first "=" or ";": "a=b=c" gives key "a" and value "b=c".
        while (i < n && text[i] != L'=' && text[i] != L';')
        {
            ++i;
        }
        // With no "=", the span covers the whole attribute so that masking hides all of it.
        if (i == n || text[i] == L';')
        {
            token.problem = Problem::NoEquals;
            token.valueBegin = begin;
            token.valueEnd = i;
            tokens.push_back(std::move(token));
            continue;
        }
        token.key = Trim(text.substr(begin, i - begin));
        ++i; // the "="
        while (i < n && IsBlank(text[i]))
        {
            ++i;
        }
        token.valueBegin = i;
        // The span begins at the opening quote, so a masked quoted value loses its quotes as well.
        if (i < n && (text[i] == L'"' || text[i] == L'\''))
        {
            const wchar_t quote = text[i++];
            bool closed = false;
            while (i < n)
            {
                if (text[i] == quote)
                {
                    // A doubled quote stands for one: 'it''s' reads it's.
                    if (i + 1 < n && text[i + 1] == quote)
                    {
                        token.value.push_back(quote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                token.value.push_back(text[i++]);
            }
            // Without a closing quote a ";" cannot be told from text, so the rest of the string is
            // the value and scanning stops.
            if (!closed)
            {
                token.problem = Problem::NoClosingQuote;
                token.valueEnd = n;
                tokens.push_back(std::move(token));
                break;
            }
            token.valueEnd = i;
            while (i < n && IsBlank(text[i]))
            {
                ++i;
            }
            // For "Pwd='a'b;" the span reaches the ";", so masking covers the stray "b" as well.
            if (i < n && text[i] != L';')
            {
                token.problem = Problem::TextAfterQuote;
                while (i < n && text[i] != L';')
                {
                    ++i;
                }
                token.valueEnd = i;
            }
        }
        else
        {
            while (i < n && text[i] != L';')
            {
                ++i;
            }
            // An unquoted value ends at ";" and is trimmed; its span leaves out the trailing
            // blanks.
            const std::wstring_view value = Trim(text.substr(token.valueBegin, i - token.valueBegin));
            token.value = value;
            token.valueEnd = token.valueBegin + value.size();
        }
        // "=x" has an empty key; the span then starts at the attribute so all of it is masked.
        if (token.problem == Problem::None && token.key.empty())
        {
            token.problem = Problem::NoKey;
            token.valueBegin = begin;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::wstring Ordinal(size_t index)
{
    return L"attribute " + std::to_wstring(index + 1);
}

} // namespace

bool ConnectionString::IsPasswordKey(std::wstring_view key)
{
    return EqualNoCase(key, L"Password") || EqualNoCase(key, L"Pwd");
}

ConnectionString ConnectionString::Parse(std::wstring_view text)
{
    ConnectionString result;
    std::vector<Token> tokens = Scan(text);
    for (size_t index = 0; index < tokens.size(); ++index)
    {
        Token& token = tokens[index];
        // "Pwd=a;b=c" may be a password "a;b=c" written without quotes, so "b" is flagged.
        const bool followsPassword =
            index > 0 && tokens[index - 1].problem == Problem::None && IsPasswordKey(tokens[index - 1].key);
        // The attribute is stored before the check so that Label can read it.
        result.attributes_.push_back({std::wstring(token.key), std::move(token.value), followsPassword});
        std::wstring problem;
        switch (token.problem)
        {
        case Problem::None:
            continue;
        case Problem::NoEquals:
            problem = Ordinal(index) + L" has no \"=\" between a name and a value (a value that holds "
                                       L"\";\" must be quoted).";
            break;
        case Problem::NoKey:
            problem = Ordinal(index) + L" has no name before \"=\".";
            break;
        case Problem::NoClosingQuote:
            // Only quote problems use Label; NoEquals and NoKey give just the position, since
            // their text could be a password.
            problem = L"the value of " + result.Label(index) + L" has no closing quote.";
            break;
        case Problem::TextAfterQuote:
            problem =
                L"the quoted value of " + result.Label(index) + L" is followed by more text before \";\".";
            break;
        }
        ThrowAdoError(E_INVALIDARG, L"Connection string: " + problem, kSource);
    }
    return result;
}

std::wstring ConnectionString::Label(size_t index) const
{
    const Attribute& attribute = attributes_[index];
    if (attribute.followsPassword || attribute.key.empty())
    {
        return Ordinal(index);
    }
    return Ordinal(index) + L" (\"" + attribute.key + L"\")";
}

const std::wstring* ConnectionString::Find(std::initializer_list<std::wstring_view> keys) const
{
    // Searching from the end makes the later of duplicates win: "Host=a;Host=b" gives "b".
    for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it)
    {
        for (std::wstring_view key : keys)
        {
            if (EqualNoCase(it->key, key))
            {
                return &it->value;
            }
        }
    }
    return nullptr;
}

void ConnectionString::CheckKeys(std::initializer_list<std::wstring_view> known,
                                 std::wstring_view provider) const
{
    for (size_t index = 0; index < attributes_.size(); ++index)
    {
        bool found = false;
        for (std::wstring_view key : known)
        {
            found = found || EqualNoCase(attributes_[index].key, key);
        }
        if (!found)
        {
            // The known keys are listed, joined by ", ", never the offending value.
            std::wstring names;
            for (std::wstring_view key : known)
            {
                names += names.empty() ? L"" : L", ";
                names += key;
            }
            ThrowAdoError(E_INVALIDARG,
                          L"Connection string: " + Label(index) + L" is not known to the " +
                              std::wstring(provider) + L" provider, which takes " + names + L".",
                          kSource);
        }
    }
}

std::wstring ConnectionString::MaskPasswords(std::wstring_view text)
{
    std::wstring result;
    size_t copied = 0;
    for (const Token& token : Scan(text))
    {
        // Password values and attributes that do not parse are masked; copied marks how much of
        // the text is already in the result.
        const bool mask =
            token.problem == Problem::NoEquals || token.problem == Problem::NoKey || IsPasswordKey(token.key);
        if (!mask)
        {
            continue;
        }
        result.append(text.substr(copied, token.valueBegin - copied));
        result.append(kMask);
        copied = token.valueEnd;
    }
    // The text after the last masked span is copied unchanged.
    result.append(text.substr(copied));
    return result;
}

} // namespace ADODB
