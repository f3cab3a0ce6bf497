/*
 * Keeps per-process cache copies of server documents, reads the board time stamp from a document's
 * second line, loads XML with a parse-error message that quotes the text, walks sibling elements
 * of one name and reads their attributes, and turns server errors into client text. Every save
 * goes through KVCacheFolder, which makes the folder again on each call and registers it for
 * removal at exit; SaveUtf8 deletes the previous copy before it writes the new one. An attribute
 * reader lists its element's attributes once into a fixed array and then searches them starting
 * after the last match. Number and date values pass through a thread-local scratch string instead
 * of a new string for each value.
 */
#include "framework/KVDocReader.h"

#include "com/HResult.h"
#include "com/PlandeckHome.h"
#include "com/Utf.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/Ostrel_TLB.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/TStringList.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void MakeOwnerFolder(const std::string& Path)
{
    // EEXIST is accepted, so a folder left by an earlier call is reused; any other failure raises
    // with the system's error text.
    if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
    {
        // errno is copied first because building the message string may change it.
        const int code = errno;
        throw EInOutError(Utf8ToString("Cannot create the cache folder " + Path + ": " + std::strerror(code)),
                          code);
    }
}

// The folders this process made. At exit rmdir removes each only when nothing is left in it, so a
// copy that a board failed to delete is never lost silently.
struct CacheFolders
{
    std::set<std::string> made;
    // Runs when the function-local static is destroyed at exit; rmdir fails on a folder that still
    // holds files, and that failure is ignored.
    ~CacheFolders()
    {
        for (const std::string& path : made)
        {
            ::rmdir(path.c_str());
        }
    }
};

// Writes the bytes as a list of the text's lines writes them: every line end (CR LF, CR or LF)
// one LF, and a last line without one given it. A CR is one byte in UTF-8, so the line ends are
// mended in the bytes, a block at a time, and each block goes out in one write.
bool WriteWithLineFeeds(int File, std::string_view Bytes)
{
    std::string block;
    constexpr std::size_t blockSize = 1 << 20;
    block.reserve(blockSize + 1);
    // Writes the whole block, looping over partial writes and retrying on EINTR; any other zero or
    // negative return fails the write.
    const auto flush = [&]
    {
        for (std::size_t written = 0; written < block.size();)
        {
            const ssize_t n = ::write(File, block.data() + written, block.size() - written);
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n <= 0)
            {
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        block.clear();
        return true;
    };
    std::size_t from = 0;
    while (from < Bytes.size())
    {
        const std::size_t cr = Bytes.find('\r', from);
        // The piece ends at the next CR or at the block limit. For "a\r\nb": cr=1, end=1, so "a"
        // is appended, then LF, and from=3 skips the LF. Next, cr=npos and end=4, so "b" is
        // appended. The final check adds LF, giving "a\nb\n".
        const std::size_t end = std::min(cr == std::string_view::npos ? Bytes.size() : cr, from + blockSize);
        block.append(Bytes.data() + from, end - from);
        from = end;
        // When the block limit cuts before a CR, end differs from cr and the CR is handled on the
        // next pass.
        if (end == cr)
        {
            block.push_back('\n');
            from = cr + 1 < Bytes.size() && Bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
        }
        // One pushed LF can take the block to blockSize+1 bytes, hence the extra byte reserved.
        if (block.size() >= blockSize && !flush())
        {
            return false;
        }
    }
    // An empty input writes nothing, because flushing an empty block succeeds without writing.
    if (!Bytes.empty() && Bytes.back() != '\n' && Bytes.back() != '\r')
    {
        block.push_back('\n');
    }
    return flush();
}

// Fixed separators keep document numbers independent of the user's locale settings.
TFormatSettings DocumentNumberSettings()
{
    TFormatSettings settings = FormatSettings();
    settings.DecimalSeparator = L'.';
    settings.ThousandSeparator = L',';
    return settings;
}

} // namespace

String KVCacheFolder()
{
    // Taken from PLANDECK_HOME at each use and made again when missing, so a copy always has a
    // folder to go to.
    static CacheFolders folders;
    const std::string cache = EnsurePlandeckHome() + "/cache";
    MakeOwnerFolder(cache);
    const std::string path = cache + "/KVClient." + std::to_string(::getpid());
    MakeOwnerFolder(path);
    // The set ignores repeats, so repeated calls register the folder once.
    folders.made.insert(path);
    return Utf8ToString(path + "/");
}

void TKVCacheFile::Save(const String& Text)
{
    SaveUtf8(WideToUtf8(Text));
}

void TKVCacheFile::SaveUtf8(std::string_view Bytes)
{
    // Deleting first means that if open fails there is no copy, and fileName_ is left empty.
    Delete();
    // Now() counts days, so times 86400 gives seconds; Now()=1.5 gives 129600. Two saves within
    // one second get the same name, and O_TRUNC overwrites the first.
    const long long seconds = static_cast<long long>(std::trunc(Now() * 86400));
    const String name = KVCacheFolder() + reader_ + L"." + std::to_wstring(seconds) + L".xml";
    const int file = ::open(StringToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0)
    {
        const int error = errno;
        throw EInOutError(L"Cannot create file \"" + name + L"\". " + Utf8ToString(std::strerror(error)),
                          error);
    }
    const bool written = WriteWithLineFeeds(file, Bytes);
    // close runs even after a failed write; both failures raise EIO, and fileName_ is left empty.
    if (::close(file) != 0 || !written)
    {
        throw EInOutError(L"Cannot write file \"" + name + L"\"", EIO);
    }
    fileName_ = name;
}

void TKVCacheFile::Delete()
{
    if (!fileName_.empty() && FileExists(fileName_))
    {
        DeleteFile(fileName_);
    }
    fileName_.clear();
}

namespace
{
// Line 2 alone: a board document of many megabytes is not split into its lines for it.
template <typename Char> std::basic_string_view<Char> SecondLine(std::basic_string_view<Char> prmText)
{
    // The trailing zero ends the character set for find_first_of, so the set is only CR and LF.
    constexpr Char lineEnds[] = {Char('\r'), Char('\n'), Char(0)};
    const std::size_t firstEnd = prmText.find_first_of(lineEnds);
    std::size_t from = firstEnd == prmText.npos ? prmText.size() : firstEnd + 1;
    if (firstEnd != prmText.npos && prmText[firstEnd] == Char('\r') && from < prmText.size() &&
        prmText[from] == Char('\n'))
    {
        ++from;
    }
    // Text with no second line raises; "a\r\n" gives from=3, which equals the size.
    if (from >= prmText.size())
    {
        throw EConvertError(L"The document has no time stamp line");
    }
    const std::size_t lineEnd = prmText.find_first_of(lineEnds, from);
    return prmText.substr(from, lineEnd == prmText.npos ? prmText.npos : lineEnd - from);
}

TDateTime TimeStampOfLine(const String& prmLine)
{
    static const String attribute = L"TimeStamp=\"";
    const std::size_t start = prmLine.find(attribute);
    // npos is carried through each step, so a missing attribute or a missing closing quote both
    // reach the single check below.
    const std::size_t valueStart = start == String::npos ? String::npos : start + attribute.size();
    const std::size_t end = valueStart == String::npos ? String::npos : prmLine.find(L'"', valueStart);
    if (end == String::npos)
    {
        throw EConvertError(String(L"The document has no time stamp: ") + prmLine);
    }
    // An empty value, TimeStamp="", converts to 0, because StrToServerDateTime returns 0 for empty
    // text.
    return StrToServerDateTime(prmLine.substr(valueStart, end - valueStart));
}
} // namespace

TDateTime DocumentTimeStamp(const String& DocumentText)
{
    return TimeStampOfLine(String(SecondLine(std::wstring_view(DocumentText))));
}

TDateTime DocumentTimeStamp(std::string_view Utf8)
{
    return TimeStampOfLine(Utf8ToString(SecondLine(Utf8)));
}

void LoadDocumentText(MSXML::DOMDocument& Document, const String& Text)
{
    LoadDocumentUtf8(Document, WideToUtf8(Text));
}

void LoadDocumentUtf8(MSXML::DOMDocument& Document, std::string_view Utf8)
{
    if (!Document.loadUtf8(Utf8))
    {
        const MSXML::DOMParseError& error = Document.parseError();
        // The message quotes the whole document text, which can be very long.
        throw Exception(Utf8ToString(Utf8) + L"\r\n\r\nXML parse error : " + error.reason + L"\r\nPos : " +
                        std::to_wstring(error.filepos));
    }
}

void SaveAndLoadDocument(TKVCacheFile& CacheFile, MSXML::DOMDocument& Document, const String& Text)
{
    // One conversion serves both the cache file and the parser.
    const std::string utf8 = WideToUtf8(Text);
    CacheFile.SaveUtf8(utf8);
    LoadDocumentUtf8(Document, utf8);
}

TKVElementWalker::TKVElementWalker(String Path) : path_(std::move(Path))
{
    const std::size_t slash = path_.rfind(L'/');
    name_ = slash == String::npos ? path_ : path_.substr(slash + 1);
}

bool TKVElementWalker::Next(const MSXML::DOMDocument& Document)
{
    // The first call selects by path; later calls take the sibling of the current node. Once
    // current_ is null the walk stays at its end until Reset.
    MSXML::DOMNode node = started_ ? (current_.IsNull() ? MSXML::DOMNode() : current_.nextSibling())
                                   : Document.selectSingleNode(path_);
    started_ = true;
    // A node of a different name ends the walk and clears current_.
    if (!node.nodeNameIs(name_))
    {
        current_ = MSXML::DOMNode();
        return false;
    }
    current_ = node;
    return true;
}

void TKVElementWalker::Reset()
{
    current_ = MSXML::DOMNode();
    started_ = false;
}

namespace
{
bool IsAscii(std::string_view prmText)
{
    for (const char c : prmText)
    {
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            return false;
        }
    }
    return true;
}

// The value as wide text into a field, reusing the field's room: a board of thousands of elements
// reads its values without a new text for each.
void AssignUtf8(std::string_view prmValue, String& prmField)
{
    // ASCII text is widened byte by byte; other text goes through the full UTF-8 decoding.
    if (IsAscii(prmValue))
    {
        // Widened in the field's own room: an assign from the bytes' range would build the wide
        // text apart first, a new block for every value.
        prmField.resize(prmValue.size());
        std::copy(prmValue.begin(), prmValue.end(), prmField.begin());
    }
    else
    {
        prmField = Utf8ToWide(prmValue);
    }
}

// The room a value is read through on its way to a number or a date.
String& Scratch(std::string_view prmValue)
{
    // One string per thread; the returned reference is overwritten by the next Scratch call on the
    // same thread.
    thread_local String scratch;
    AssignUtf8(prmValue, scratch);
    return scratch;
}

// "-123.45" as the document writes a number: the general reading gives the same value for it.
bool IsPlainDecimal(std::string_view prmText)
{
    // Accepts an optional '-', at least one digit, and optionally '.' followed by at least one
    // digit. "-12.", ".5", "+1" and "1e3" are all refused and go to the general reading.
    std::size_t i = !prmText.empty() && prmText[0] == '-' ? 1 : 0;
    const std::size_t digitsFrom = i;
    while (i < prmText.size() && prmText[i] >= '0' && prmText[i] <= '9')
    {
        ++i;
    }
    if (i == digitsFrom)
    {
        return false;
    }
    if (i < prmText.size() && prmText[i] == '.')
    {
        const std::size_t fractionFrom = ++i;
        while (i < prmText.size() && prmText[i] >= '0' && prmText[i] <= '9')
        {
            ++i;
        }
        if (i == fractionFrom)
        {
            return false;
        }
    }
    return i == prmText.size();
}
} // namespace

std::optional<std::string_view> TKVAttributeReader::Value(std::wstring_view Name) const
{
    if (count_ < 0)
    {
        // The listing happens only on the first lookup; the returned count may exceed listed_,
        // which the next check treats as too many to list.
        count_ = static_cast<std::ptrdiff_t>(element_.attributesUtf8(attributes_.data(), listed_));
    }
    if (static_cast<std::size_t>(count_) > listed_)
    {
        // An element with more than 32 attributes is asked directly for every name.
        return element_.getAttributeUtf8(Name);
    }
    bool ascii = true;
    for (const wchar_t c : Name)
    {
        // An ASCII name, with no NUL, is compared byte by byte without converting it to UTF-8.
        ascii = ascii && c > 0 && c < 0x80;
    }
    const std::string utf8 = ascii ? std::string() : WideToUtf8(Name);
    const auto same = [&](std::string_view prmName)
    {
        if (!ascii)
        {
            return prmName == utf8;
        }
        if (prmName.size() != Name.size())
        {
            return false;
        }
        for (std::size_t i = 0; i < Name.size(); ++i)
        {
            if (prmName[i] != static_cast<char>(Name[i]))
            {
                return false;
            }
        }
        return true;
    };
    const auto count = static_cast<std::size_t>(count_);
    // Searches from next_ to the end, then from 0 up to next_. With count=5 and next_=3, the order
    // is 3, 4, 0, 1, 2. Reading attributes in document order therefore finds each one at the first
    // probe.
    for (const auto& [from, to] :
         {std::pair{next_, count}, std::pair{std::size_t{0}, std::min(next_, count)}})
    {
        for (std::size_t i = from; i < to; ++i)
        {
            if (same(attributes_[i].first))
            {
                next_ = i + 1;
                return attributes_[i].second;
            }
        }
    }
    return std::nullopt;
}

bool TKVAttributeReader::Read(std::wstring_view Name, String& Field) const
{
    const std::optional<std::string_view> value = Value(Name);
    if (!value)
    {
        return false;
    }
    AssignUtf8(*value, Field);
    return true;
}

bool TKVAttributeReader::Read(std::wstring_view Name, int& Field) const
{
    const std::optional<std::string_view> value = Value(Name);
    return value && TryStrToInt(Scratch(*value), Field);
}

bool TKVAttributeReader::Read(std::wstring_view Name, double& Field) const
{
    // The settings are built once, on the first call.
    static const TFormatSettings settings = DocumentNumberSettings();
    const std::optional<std::string_view> value = Value(Name);
    if (!value)
    {
        return false;
    }
    // Fast path for plain decimals. An out-of-range value fails from_chars and falls back to
    // TryStrToFloat with the fixed separators.
    if (IsPlainDecimal(*value))
    {
        double number = 0;
        const auto parsed = std::from_chars(value->data(), value->data() + value->size(), number);
        if (parsed.ec == std::errc() && parsed.ptr == value->data() + value->size() && std::isfinite(number))
        {
            Field = number;
            return true;
        }
    }
    return TryStrToFloat(Scratch(*value), Field, settings);
}

bool TKVAttributeReader::ReadDate(std::wstring_view Name, TDateTime& Field) const
{
    return ReadConverted(Name, Field, StrToServerDate);
}

bool TKVAttributeReader::ReadDateTime(std::wstring_view Name, TDateTime& Field) const
{
    return ReadConverted(Name, Field, StrToServerDateTime);
}

bool TKVAttributeReader::ReadConverted(std::wstring_view Name, TDateTime& Field,
                                       TDateTime (*Convert)(const String&)) const
{
    const std::optional<std::string_view> value = Value(Name);
    if (!value)
    {
        return false;
    }
    // Only EConvertError is caught; any other exception from the conversion propagates to the
    // caller.
    try
    {
        Field = Convert(Scratch(*value));
        return true;
    }
    catch (const EConvertError&)
    {
        return false;
    }
}

String ServerErrorDetail(const EOleSysError& Error)
{
    // Without error information, or with an empty description, the message is only the platform's
    // name of the code: the server gave no detail.
    const auto* described = dynamic_cast<const EOleException*>(&Error);
    // A plain EOleSysError fails the cast and has no detail. A message equal to the platform text
    // for the code also counts as no detail.
    if (described == nullptr || described->Message() == String(HResultMessage(Error.ErrorCode)))
    {
        return String();
    }
    return described->Message();
}

String ServerErrorText(const EOleSysError& Error)
{
    // A server that is gone keeps its own message, with no table lookup.
    if (Ostrel_TLB::TCOMIOstrelManager::IsServerGone(Error.ErrorCode))
    {
        return Error.Message();
    }
    String text;
    GetServerErrorMessage(Error.ErrorCode, ServerErrorDetail(Error), text);
    return text;
}

void RaiseServerError(const EOleSysError& Error)
{
    // A server that is gone is raised again as an EOleSysError carrying the same message and code.
    if (Ostrel_TLB::TCOMIOstrelManager::IsServerGone(Error.ErrorCode))
    {
        throw EOleSysError(Error.Message(), Error.ErrorCode);
    }
    const auto* described = dynamic_cast<const EOleException*>(&Error);
    if (described == nullptr)
    {
        // A plain code has no source or help information, so empty values and context 0 are
        // passed.
        throw EOleException(ServerErrorText(Error), Error.ErrorCode, String(), String(), 0);
    }
    throw EOleException(ServerErrorText(Error), Error.ErrorCode, described->Source, described->HelpFile,
                        described->HelpContext);
}

void ShowServerError(const EOleSysError& Error)
{
    // The error box has a single OK button.
    MessageDlg(ServerErrorText(Error), mtError, {mbOK});
}
