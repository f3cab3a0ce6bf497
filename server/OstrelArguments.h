#pragma once
// The first step of every interface method: its arguments as the server's own types, with the
// checks the interface makes before anything else. A check that fails makes the method answer
// E_INVALIDARG at once: no lock, no error information, no log line.

#include "com/Bstr.h"
#include "com/Variant.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <vector>

class OstrelArguments
{
public:
    // The longest text the server keeps (an id, a user or host name, a reason code): a longer one
    // is no such thing, and kept it would only grow the server.
    static constexpr std::size_t theLongestKeptText = 255;

    // A null BSTR is the empty text.
    static HCString Text(BSTR prmText);
    // A required id (cell, kanban, sales order): false for the empty text and for one longer than
    // the longest kept text.
    static bool Id(BSTR prmText, HCString& prmId);
    // A text the server keeps, which may be empty: false when it is longer than the longest kept text.
    static bool Kept(BSTR prmText, HCString& prmKept);
    // A real argument: false for NaN and the infinities, which no quantity or sequence can be.
    static bool Real(double prmValue);
    // A date: VT_DATE before the year 1900 and values that give no date are refused; a text is
    // read as "yyyy/mm/dd"; VT_NULL is 1970/01/01, which stands for no date.
    static bool Date(const VARIANT& prmValue, HCDateEx& prmDate);
    // A time stamp is never refused: VT_DATE is UTC, a text local time, anything else a logged
    // failed check and the null stamp.
    static HCDateTimeEx TimeStamp(const VARIANT& prmValue);
    // A comma-separated list of codes (cells, suppliers): every non-empty part, in order.
    static std::vector<HCString> Codes(BSTR prmList);
    // Two lists that travel together (kanban ids and sequence numbers, comma-separated): false when
    // their counts differ, or when an empty item stands before another item, which would drop the
    // kanbans after it. An empty item at the end is dropped.
    static bool KanbanList(BSTR prmIds, BSTR prmSeqNos, std::vector<HCString>& prmIdList,
                           std::vector<int32_t>& prmSeqNoList);
};
