#include "framework/KVDocReader.h"

#include "com/PlandeckHome.h"
#include "com/Utf.h"
#include "framework/KVFctUtils_UNT.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/TStringList.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

void MakeOwnerFolder(const std::string& Path)
{
    if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
    {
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
    ~CacheFolders()
    {
        for (const std::string& path : made)
        {
            ::rmdir(path.c_str());
        }
    }
};

// Writes the text as a list of its lines writes it: every line end (CR LF, CR or LF) one LF, and
// a last line without one given it. A CR is one byte in UTF-8, so the text converts whole and the
// line ends are mended in the bytes.
void WriteWithLineFeeds(std::ofstream& File, const String& Text)
{
    const std::string bytes = WideToUtf8(Text);
    std::size_t from = 0;
    while (from < bytes.size())
    {
        const std::size_t cr = bytes.find('\r', from);
        const std::size_t end = cr == std::string::npos ? bytes.size() : cr;
        File.write(bytes.data() + from, static_cast<std::streamsize>(end - from));
        if (cr == std::string::npos)
        {
            break;
        }
        File.put('\n');
        from = cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
    {
        File.put('\n');
    }
}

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
    folders.made.insert(path);
    return Utf8ToString(path + "/");
}

void TKVCacheFile::Save(const String& Text)
{
    Delete();
    const long long seconds = static_cast<long long>(std::trunc(Now() * 86400));
    const String name = KVCacheFolder() + reader_ + L"." + std::to_wstring(seconds) + L".xml";
    std::ofstream file(StringToUtf8(name), std::ios::binary | std::ios::trunc);
    if (!file)
    {
        const int error = errno;
        throw EInOutError(L"Cannot create file \"" + name + L"\". " + Utf8ToString(std::strerror(error)),
                          error);
    }
    WriteWithLineFeeds(file, Text);
    file.close();
    if (!file)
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

TDateTime DocumentTimeStamp(const String& DocumentText)
{
    // Line 2 alone: a board document of many megabytes is not split into its lines for it.
    const std::size_t firstEnd = DocumentText.find_first_of(L"\r\n");
    std::size_t from = firstEnd == String::npos ? DocumentText.size() : firstEnd + 1;
    if (firstEnd != String::npos && DocumentText[firstEnd] == L'\r' && from < DocumentText.size() &&
        DocumentText[from] == L'\n')
    {
        ++from;
    }
    if (from >= DocumentText.size())
    {
        throw EConvertError(L"The document has no time stamp line");
    }
    const std::size_t lineEnd = DocumentText.find_first_of(L"\r\n", from);
    const String line = DocumentText.substr(from, lineEnd == String::npos ? String::npos : lineEnd - from);
    static const String attribute = L"TimeStamp=\"";
    const std::size_t start = line.find(attribute);
    const std::size_t valueStart = start == String::npos ? String::npos : start + attribute.size();
    const std::size_t end = valueStart == String::npos ? String::npos : line.find(L'"', valueStart);
    if (end == String::npos)
    {
        throw EConvertError(String(L"The document has no time stamp: ") + line);
    }
    return StrToServerDateTime(line.substr(valueStart, end - valueStart));
}

void LoadDocumentText(MSXML::DOMDocument& Document, const String& Text)
{
    if (!Document.loadXML(Text))
    {
        const MSXML::DOMParseError& error = Document.parseError();
        throw Exception(Text + L"\r\n\r\nXML parse error : " + error.reason + L"\r\nPos : " +
                        std::to_wstring(error.filepos));
    }
}

TKVElementWalker::TKVElementWalker(String Path) : path_(std::move(Path))
{
    const std::size_t slash = path_.rfind(L'/');
    name_ = slash == String::npos ? path_ : path_.substr(slash + 1);
}

bool TKVElementWalker::Next(const MSXML::DOMDocument& Document)
{
    MSXML::DOMNode node = started_ ? (current_.IsNull() ? MSXML::DOMNode() : current_.nextSibling())
                                   : Document.selectSingleNode(path_);
    started_ = true;
    if (node.IsNull() || node.nodeName() != name_)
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

bool TKVAttributeReader::Read(std::wstring_view Name, String& Field) const
{
    std::optional<std::wstring> value = element_.getAttribute(Name);
    if (!value)
    {
        return false;
    }
    Field = std::move(*value);
    return true;
}

bool TKVAttributeReader::Read(std::wstring_view Name, int& Field) const
{
    String text;
    return Read(Name, text) && TryStrToInt(text, Field);
}

bool TKVAttributeReader::Read(std::wstring_view Name, double& Field) const
{
    static const TFormatSettings settings = DocumentNumberSettings();
    String text;
    return Read(Name, text) && TryStrToFloat(text, Field, settings);
}

bool TKVAttributeReader::ReadDate(std::wstring_view Name, TDateTime& Field) const
{
    String text;
    if (!Read(Name, text))
    {
        return false;
    }
    try
    {
        Field = StrToServerDate(text);
        return true;
    }
    catch (const EConvertError&)
    {
        return false;
    }
}

void RaiseServerError(const EOleException& Error)
{
    String text;
    GetServerErrorMessage(Error.ErrorCode, Error.Message(), text);
    throw EOleException(text, Error.ErrorCode, Error.Source, Error.HelpFile, Error.HelpContext);
}

String ServerDocument(const std::function<String()>& Generate)
{
    try
    {
        return Generate();
    }
    catch (const EOleException& error)
    {
        RaiseServerError(error);
    }
}

void ShowServerError(const EOleException& Error)
{
    String text;
    GetServerErrorMessage(Error.ErrorCode, Error.Message(), text);
    MessageDlg(text, mtError, {mbOK});
}
