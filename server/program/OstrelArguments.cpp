/*
 * Turns interface arguments into the server's types and checks them. Texts are widened from BSTR
 * and held to theLongestKeptText, and ids must also be non-empty; numbers and dates go through the
 * plant's own checks. AllParts splits comma lists. Items adds the kanban-list rules on top of it
 * and counts items with ItemCount before any split, so an oversized list allocates nothing.
 * KanbanList pairs the id list and the sequence-number list item by item.
 */
#include "program/OstrelArguments.h"

#include "model/PDFunctions.h"

#include <algorithm>
#include <cmath>

HCString OstrelArguments::Text(BSTR prmText)
{
    return HCString(BstrToWide(prmText));
}

bool OstrelArguments::Id(BSTR prmText, HCString& prmId)
{
    // prmId holds the text even when the result is false, so a caller must test the result before
    // using it.
    return Kept(prmText, prmId) && !prmId.empty();
}

bool OstrelArguments::Kept(BSTR prmText, HCString& prmKept)
{
    prmKept = Text(prmText);
    // The limit is counted in HCString length units; a text of exactly 255 passes.
    return prmKept.length() <= theLongestKeptText;
}

bool OstrelArguments::Real(double prmValue)
{
    return std::isfinite(prmValue);
}

bool OstrelArguments::Quantity(double prmValue)
{
    // Zero passes, so a completion of nothing is accepted; a negative value fails even when
    // IsPlantReal takes it.
    return IsPlantReal(prmValue) && prmValue >= 0;
}

bool OstrelArguments::ProductionSequence(double prmValue)
{
    return IsPlantReal(prmValue);
}

bool OstrelArguments::Date(const VARIANT& prmValue, HCDateEx& prmDate)
{
    return VariantToDate(prmValue, prmDate, false);
}

bool OstrelArguments::TimeStamp(const VARIANT& prmValue, HCDateTimeEx& prmStamp)
{
    return VariantToDateTime(prmValue, prmStamp);
}

namespace
{

// Every part between commas, the empty ones included; none for the empty text.
std::vector<HCString> AllParts(const HCString& prmText)
{
    std::vector<HCString> parts;
    const std::wstring& text = prmText.str();
    if (text.empty())
    {
        return parts;
    }
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t at = text.find(L',', start);
        // When no comma follows, the last part runs to the end. So "a,,b" gives a, the empty text
        // and b, while "," gives two empty parts.
        parts.emplace_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos)
        {
            return parts;
        }
        start = at + 1;
    }
}

// The items a kanban list would give, trailing empty ones not counted, without splitting it.
std::size_t ItemCount(BSTR prmList)
{
    const std::size_t length = SysStringLen(prmList);
    std::size_t end = length;
    // Trailing commas are stripped first so that they add no items. For "a,b,," end stops at 3,
    // one comma lies before it, and the count is 2; a list of commas only counts 0.
    while (end > 0 && prmList[end - 1] == u',')
    {
        --end;
    }
    if (end == 0)
    {
        return 0;
    }
    return 1 + static_cast<std::size_t>(std::count(prmList, prmList + end, u','));
}

// The items of a kanban list; false when an empty item stands before another one, or when there are
// more than prmMostItems of them.
bool Items(BSTR prmList, std::size_t prmMostItems, std::vector<HCString>& prmItems)
{
    if (ItemCount(prmList) > prmMostItems)
    {
        return false;
    }
    prmItems = AllParts(OstrelArguments::Text(prmList));
    // Only trailing empty items are dropped here, matching ItemCount. Any empty item still left
    // stands before a real one, as in "a,,b".
    while (!prmItems.empty() && prmItems.back().empty())
    {
        prmItems.pop_back();
    }
    for (const HCString& item : prmItems)
    {
        if (item.empty())
        {
            return false;
        }
    }
    return true;
}

} // namespace

bool OstrelArguments::SeqNo(const HCString& prmText, int32_t& prmSeqNo)
{
    return TextToInteger(prmText, false, prmSeqNo);
}

bool OstrelArguments::SeqNos(const HCString& prmList)
{
    int32_t seqNo = 0;
    for (const HCString& part : AllParts(prmList))
    {
        // Empty parts are skipped, so "1,,2" and "," both pass; seqNo is only scratch space.
        if (!part.empty() && !SeqNo(part, seqNo))
        {
            return false;
        }
    }
    return true;
}

std::vector<HCString> OstrelArguments::Codes(BSTR prmList)
{
    std::vector<HCString> codes;
    // The parts are moved out of the temporary vector, which lives until the loop ends.
    for (HCString& part : AllParts(Text(prmList)))
    {
        if (!part.empty())
        {
            codes.push_back(std::move(part));
        }
    }
    return codes;
}

bool OstrelArguments::KanbanList(BSTR prmIds, BSTR prmSeqNos, std::size_t prmMostItems,
                                 std::vector<HCString>& prmIdList, std::vector<int32_t>& prmSeqNoList)
{
    std::vector<HCString> seqNos;
    // When this fails, the out lists may already hold items from the lists read so far.
    if (!Items(prmIds, prmMostItems, prmIdList) || !Items(prmSeqNos, prmMostItems, seqNos) ||
        prmIdList.size() != seqNos.size())
    {
        return false;
    }
    // This runs only after the counts match, so each index of prmSeqNoList lines up with the same
    // index of prmIdList.
    prmSeqNoList.clear();
    for (const HCString& text : seqNos)
    {
        int32_t seqNo = 0;
        if (!SeqNo(text, seqNo))
        {
            return false;
        }
        prmSeqNoList.push_back(seqNo);
    }
    return true;
}
