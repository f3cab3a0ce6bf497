#pragma once
// What every board data module and list dialog does with a document of the server: keep a copy as
// a cache file of this process, take the board time stamp from the root's start tag, load the text
// with the client's parse-error message, walk one kind of element and read its attributes one at a
// time, and turn a server error into the client's text.
#include "msxml/DOMDocument.h"
#include "msxml/DOMNode.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TObject.h"
#include "vcl/rtl/VclString.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

// The cache folder of this process: $PLANDECK_HOME/cache/KVClient.<pid>/ (with the trailing "/").
// Created, owner-only, when missing; removed at exit when it is empty. The program's own folder is
// read-only once installed, so the copies cannot live there.
String KVCacheFolder();

// One cache file of a reader: "<folder><Reader>.<seconds since 1899-12-30, local time>.xml".
// Saving replaces the file saved before; the file is deleted by Delete and by destruction, so a
// copy lives until the next load or until its owner goes.
class TKVCacheFile
{
public:
    explicit TKVCacheFile(String Reader) : reader_(std::move(Reader)) {}
    ~TKVCacheFile() { Delete(); }
    TKVCacheFile(const TKVCacheFile&) = delete;
    TKVCacheFile& operator=(const TKVCacheFile&) = delete;

    // Deletes the previous copy, then writes the text (UTF-8) under a name of the current second.
    void Save(const String& Text);
    // The same with the text already in UTF-8.
    void SaveUtf8(std::string_view Bytes);
    // Deletes the copy when there is one; the name is empty afterwards.
    void Delete();
    // The current copy's full name; empty when there is none.
    const String& FileName() const { return fileName_; }

private:
    String reader_;
    String fileName_;
};

// The board time stamp of a document: the text of line 2 (the root's start tag) after the first
// `TimeStamp="`, up to the next quote, read as "yyyy/mm/dd hh:nn:ss.zzz" with its milliseconds (or
// "yyyy/mm/dd hh:nn:ss", a document of an older server, as .000). EConvertError when the line
// or the attribute is missing or the value is no such time.
TDateTime DocumentTimeStamp(const String& DocumentText);
// The same of a document in UTF-8.
TDateTime DocumentTimeStamp(std::string_view Utf8);

// Loads the text into the document. When it does not parse, raises Exception with the text, a
// blank line, "XML parse error : ", the parser's reason, a line break, "Pos : " and the position.
void LoadDocumentText(MSXML::DOMDocument& Document, const String& Text);
// The same with the text in UTF-8 (the message quotes it as text).
void LoadDocumentUtf8(MSXML::DOMDocument& Document, std::string_view Utf8);
// Saves the text as the cache copy, then loads it into the document: converted to UTF-8 once
// for both.
void SaveAndLoadDocument(TKVCacheFile& CacheFile, MSXML::DOMDocument& Document, const String& Text);

// Walks the elements of one name: the first by its absolute path, each next one as the next
// sibling, ending at the first node of another name (or none). Reset starts again at the path.
class TKVElementWalker
{
public:
    // The element name is the path's last step ("/CLBData/Kanbans/Kanban" walks "Kanban").
    explicit TKVElementWalker(String Path);

    // Moves to the next element; false (and no current node) at the end of the walk.
    bool Next(const MSXML::DOMDocument& Document);
    void Reset();
    const MSXML::DOMNode& Current() const { return current_; }

private:
    String path_;
    String name_;
    MSXML::DOMNode current_;
    bool started_ = false;
};

// Reads the attributes of one element by exact name, each on its own and with the decimal point
// ".": a value that is missing or does not convert leaves the field as it was, so a record that is
// not cleared between elements keeps the previous element's value. Each Read says whether it
// stored a value.
class TKVAttributeReader
{
public:
    explicit TKVAttributeReader(MSXML::DOMNode Element) : element_(std::move(Element)) {}

    bool Read(std::wstring_view Name, String& Field) const;
    bool Read(std::wstring_view Name, int& Field) const;
    bool Read(std::wstring_view Name, double& Field) const;
    // A date "yyyy/mm/dd" (0 for an empty value).
    bool ReadDate(std::wstring_view Name, TDateTime& Field) const;
    // A date-time "yyyy/mm/dd hh:nn:ss" (0 for an empty value).
    bool ReadDateTime(std::wstring_view Name, TDateTime& Field) const;
    // An integer code turned into the field's type by the conversion (kind, category, ...); a code
    // the conversion refuses (raises for) keeps the field too.
    template <typename T, typename Convert>
    bool ReadCode(std::wstring_view Name, T& Field, Convert ToField) const
    {
        int code = 0;
        if (!Read(Name, code))
        {
            return false;
        }
        try
        {
            Field = ToField(code);
        }
        catch (const Exception&)
        {
            return false;
        }
        return true;
    }

private:
    bool ReadConverted(std::wstring_view Name, TDateTime& Field, TDateTime (*Convert)(const String&)) const;
    // The value of the attribute of that name, searched as the document node searches it (from
    // the attribute after the one found last, then from the first), in the element's attributes
    // listed once at the first read: a reader of many elements and many attributes each reads
    // them without asking the document for each.
    std::optional<std::string_view> Value(std::wstring_view Name) const;

    MSXML::DOMNode element_;
    static constexpr std::size_t listed_ = 32;
    mutable std::array<std::pair<std::string_view, std::string_view>, listed_> attributes_;
    // -1 until listed; more than listed_ when the element has too many to list (then the
    // document node is asked).
    mutable std::ptrdiff_t count_ = -1;
    mutable std::size_t next_ = 0;
};

// The client's text for a failed server call: the message of its code, with the detail that the
// server's error information carries. Some refusals come back as a plain code without error
// information: they have no detail, and their code still reads as the message table has it. A
// server that is gone keeps the text its failure carries, the client's own.
String ServerErrorText(const EOleSysError& Error);
// The detail the server's error information carries; empty for a plain code or an empty
// description.
String ServerErrorDetail(const EOleSysError& Error);
// The server error again, with the client's text for its code in place of the server's
// description, and the same code, source, help file and help context; a server that is gone is
// raised as it came.
[[noreturn]] void RaiseServerError(const EOleSysError& Error);
// The document the server generates (as text, or in UTF-8); a server error is raised again by
// RaiseServerError.
template <typename Generate> auto ServerDocument(Generate&& prmGenerate) -> decltype(prmGenerate())
{
    try
    {
        return prmGenerate();
    }
    catch (const EOleSysError& error)
    {
        RaiseServerError(error);
    }
}
// The client's text for a server error in an error box.
void ShowServerError(const EOleSysError& Error);
