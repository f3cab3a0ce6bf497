/*
 * Keeps texts with their object pointers in a vector of Item. While Sorted is set, additions go
 * through AddObject and Find's binary search, and Put and InsertObject refuse to run; changing
 * Sorted or CaseSensitive re-sorts at once. SetText and LoadFromFile rebuild the list line by line
 * through Add, and Text and SaveToFile join it back with a line feed after each line.
 */
#include "vcl/rtl/TStringList.h"

#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

void TStringList::Check(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= Count())
    {
        RaiseListIndexError(prmIndex);
    }
}

void TStringList::CheckUnsorted() const
{
    // A sorted list decides positions itself, so setting a text or inserting at a chosen index is
    // refused.
    if (sorted_)
    {
        throw EListError(L"Operation not allowed on sorted list");
    }
}

const String& TStringList::Get(int prmIndex) const
{
    Check(prmIndex);
    return items_[static_cast<std::size_t>(prmIndex)].Text;
}

void TStringList::Put(int prmIndex, const String& prmText)
{
    CheckUnsorted();
    Check(prmIndex);
    items_[static_cast<std::size_t>(prmIndex)].Text = prmText;
}

TObject* TStringList::GetObject(int prmIndex) const
{
    Check(prmIndex);
    return items_[static_cast<std::size_t>(prmIndex)].Object;
}

// Allowed on a sorted list, since the order depends only on the texts.
void TStringList::PutObject(int prmIndex, TObject* prmObject)
{
    Check(prmIndex);
    items_[static_cast<std::size_t>(prmIndex)].Object = prmObject;
}

int TStringList::Add(const String& prmText)
{
    return AddObject(prmText, nullptr);
}

int TStringList::AddObject(const String& prmText, TObject* prmObject)
{
    // Unsorted lists append; on a sorted list Find overwrites index with the text's place.
    int index = Count();
    if (sorted_)
    {
        // With ["a", "c"], adding "b" makes Find return false with index 1, so "b" goes between
        // them.
        if (Find(prmText, index))
        {
            if (duplicates_ == dupIgnore)
            {
                return index;
            }
            // dupAccept falls through and inserts before the first equal text, which is where Find
            // points.
            if (duplicates_ == dupError)
            {
                throw EListError(L"String list does not allow duplicates");
            }
        }
    }
    items_.insert(items_.begin() + index, Item{prmText, prmObject});
    return index;
}

void TStringList::Insert(int prmIndex, const String& prmText)
{
    InsertObject(prmIndex, prmText, nullptr);
}

void TStringList::InsertObject(int prmIndex, const String& prmText, TObject* prmObject)
{
    CheckUnsorted();
    if (prmIndex < 0 || prmIndex > Count())
    {
        RaiseListIndexError(prmIndex);
    }
    items_.insert(items_.begin() + prmIndex, Item{prmText, prmObject});
}

void TStringList::Delete(int prmIndex)
{
    Check(prmIndex);
    items_.erase(items_.begin() + prmIndex);
}

void TStringList::Exchange(int prmIndex1, int prmIndex2)
{
    Check(prmIndex1);
    Check(prmIndex2);
    std::swap(items_[static_cast<std::size_t>(prmIndex1)], items_[static_cast<std::size_t>(prmIndex2)]);
}

int TStringList::IndexOf(const String& prmText) const
{
    // Sorted lists use binary search; unsorted ones scan linearly, but with the same
    // CompareStrings, so both ignore case by default.
    if (sorted_)
    {
        int index = 0;
        return Find(prmText, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
    {
        if (CompareStrings(items_[static_cast<std::size_t>(i)].Text, prmText) == 0)
        {
            return i;
        }
    }
    return -1;
}

int TStringList::IndexOfObject(const TObject* prmObject) const
{
    // Compares pointers only.
    for (int i = 0; i < Count(); ++i)
    {
        if (items_[static_cast<std::size_t>(i)].Object == prmObject)
        {
            return i;
        }
    }
    return -1;
}

bool TStringList::Find(const String& prmText, int& prmIndex) const
{
    // The first place whose text does not sort before prmText.
    int low = 0;
    int high = Count();
    // For ["a", "b", "b", "d"] and "b": middle 2 gives high 2, middle 1 gives high 1, and middle 0
    // sorts before, so low becomes 1; the result is index 1, the first "b", and true.
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (CompareStrings(items_[static_cast<std::size_t>(middle)].Text, prmText) < 0)
        {
            low = middle + 1;
        }
        else
        {
            high = middle;
        }
    }
    prmIndex = low;
    // The bounds check covers a text that sorts after everything, where low equals Count.
    return low < Count() && CompareStrings(items_[static_cast<std::size_t>(low)].Text, prmText) == 0;
}

void TStringList::SetSorted(bool prmSorted)
{
    // Sorting happens before the flag is set; turning Sorted off keeps the current order.
    if (prmSorted && !sorted_)
    {
        Sort();
    }
    sorted_ = prmSorted;
}

void TStringList::SetCaseSensitive(bool prmCaseSensitive)
{
    caseSensitive_ = prmCaseSensitive;
    // The order depends on how case is handled, so a sorted list is re-sorted; an unsorted one
    // keeps its order.
    if (sorted_)
    {
        Sort();
    }
}

void TStringList::Sort()
{
    // Stable, so texts that compare equal keep their relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.Text, b.Text) < 0; });
}

void TStringList::CustomSort(const TStringListSortCompare& prmCompare)
{
    // The compare sees indexes into the list as it stands, so the order is computed first.
    std::vector<int> order(items_.size());
    // The order starts as 0, 1, 2 and so on; only these indexes are sorted, so items_ stays
    // untouched while the compare runs.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return prmCompare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int index : order)
    {
        sorted.push_back(items_[static_cast<std::size_t>(index)]);
    }
    // The list is swapped in only after the compare has seen every index.
    items_ = std::move(sorted);
}

String TStringList::Text() const
{
    String text;
    // Every line, the last one too, ends in a line feed; an empty list gives an empty text.
    for (const Item& item : items_)
    {
        text += item.Text;
        text += L'\n';
    }
    return text;
}

void TStringList::SetText(const String& prmText)
{
    Clear();
    std::vector<String> lines;
    std::size_t start = 0;
    // A text ending in a line break adds no empty last line: a, CR LF, b, LF gives the lines a and
    // b, while a, LF, LF, b gives a, an empty line and b.
    while (start < prmText.size())
    {
        std::size_t end = prmText.find_first_of(L"\r\n", start);
        if (end == String::npos)
        {
            lines.push_back(prmText.substr(start));
            break;
        }
        lines.push_back(prmText.substr(start, end - start));
        start = end + 1;
        // CR followed by LF counts as one break, and so does a lone CR or a lone LF.
        if (prmText[end] == L'\r' && start < prmText.size() && prmText[start] == L'\n')
        {
            ++start;
        }
    }
    for (const String& line : lines)
    {
        // Add applies Sorted and Duplicates, so a sorted list with dupIgnore drops repeated lines.
        Add(line);
    }
}

void TStringList::LoadFromFile(const String& prmFileName)
{
    // Binary mode keeps CR bytes for SetText to handle, instead of letting the stream translate
    // them.
    std::ifstream file(StringToUtf8(prmFileName), std::ios::binary);
    if (!file)
    {
        // errno is read right away, before building the message can change it.
        const int error = errno;
        throw EInOutError(L"Cannot open file \"" + prmFileName + L"\". " + Utf8ToString(std::strerror(error)),
                          error);
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // These three leading bytes are dropped before decoding, so they do not become part of the
    // first line.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    {
        bytes.erase(0, 3);
    }
    SetText(Utf8ToString(bytes));
}

void TStringList::SaveToFile(const String& prmFileName) const
{
    std::ofstream file(StringToUtf8(prmFileName), std::ios::binary | std::ios::trunc);
    if (!file)
    {
        const int error = errno;
        throw EInOutError(
            L"Cannot create file \"" + prmFileName + L"\". " + Utf8ToString(std::strerror(error)), error);
    }
    const std::string bytes = StringToUtf8(Text());
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so checking after the close also catches a failed final write.
    file.close();
    if (!file)
    {
        throw EInOutError(L"Cannot write file \"" + prmFileName + L"\"", EIO);
    }
}

void TStringList::Assign(const TPersistent& prmSource)
{
    // Only another TStringList is copied here; any other source goes to TPersistent::Assign and
    // its AssignTo.
    if (const auto* source = dynamic_cast<const TStringList*>(&prmSource))
    {
        if (source != this)
        {
            // Texts and object pointers are copied, but this list keeps its own Sorted,
            // CaseSensitive and Duplicates and is re-sorted by them; duplicates from the source
            // stay.
            items_ = source->items_;
            if (sorted_)
            {
                Sort();
            }
        }
        return;
    }
    TPersistent::Assign(prmSource);
}

int TStringList::CompareStrings(const String& prmLeft, const String& prmRight) const
{
    // Case-sensitive lists use CompareStr, and the others use AnsiCompareText.
    return caseSensitive_ ? CompareStr(prmLeft, prmRight) : AnsiCompareText(prmLeft, prmRight);
}
