#include "framework/KVDocReader.h"

#include "com/PlandeckHome.h"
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
    TStringList lines;
    lines.SetText(Text);
    lines.SaveToFile(name);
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
    TStringList lines;
    lines.SetText(DocumentText);
    if (lines.Count() < 2)
    {
        throw EConvertError(L"The document has no time stamp line");
    }
    const String& line = lines[1];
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

bool TKVAttributeReader::Read(const String& Name, String& Field) const
{
    const std::optional<std::wstring> value = element_.getAttribute(Name);
    if (!value)
    {
        return false;
    }
    Field = *value;
    return true;
}

bool TKVAttributeReader::Read(const String& Name, int& Field) const
{
    String text;
    return Read(Name, text) && TryStrToInt(text, Field);
}

bool TKVAttributeReader::Read(const String& Name, double& Field) const
{
    static const TFormatSettings settings = DocumentNumberSettings();
    String text;
    return Read(Name, text) && TryStrToFloat(text, Field, settings);
}

bool TKVAttributeReader::ReadDate(const String& Name, TDateTime& Field) const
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
