/*
 * Converts interface arguments: text, required ids, dates, time stamps and the paired kanban id
 * and sequence lists.
 */
#include "OstrelArguments.h"

#include "PDFunctions.h"

HCString OstrelArguments::Text(BSTR prmText)
{
    return HCString(BstrToWide(prmText));
}

bool OstrelArguments::Id(BSTR prmText, HCString& prmId)
{
    prmId = Text(prmText);
    // Here only the empty text is refused.
    return !prmId.empty();
}

bool OstrelArguments::Date(const VARIANT& prmValue, HCDateEx& prmDate)
{
    return VariantToDate(prmValue, prmDate, false);
}

HCDateTimeEx OstrelArguments::TimeStamp(const VARIANT& prmValue)
{
    HCDateTimeEx stamp;
    VariantToDateTime(prmValue, stamp);
    return stamp;
}

bool OstrelArguments::KanbanList(BSTR prmIds, BSTR prmSeqNos, std::vector<HCString>& prmIdList,
                                 std::vector<int32_t>& prmSeqNoList)
{
    std::vector<HCString> seqNos;
    // Both lists are split on commas before their counts are compared; e.g. "K1,K2" with "1" gives
    // false.
    SplitString(Text(prmIds), prmIdList, L',');
    SplitString(Text(prmSeqNos), seqNos, L',');
    if (prmIdList.size() != seqNos.size())
    {
        return false;
    }
    // On false, prmSeqNoList is left as the caller passed it.
    prmSeqNoList.clear();
    for (const HCString& seqNo : seqNos)
    {
        // The value from AsLong is narrowed to 32 bits.
        prmSeqNoList.push_back(static_cast<int32_t>(seqNo.AsLong()));
    }
    return true;
}
