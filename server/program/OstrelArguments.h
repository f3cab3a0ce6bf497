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
    // The most kanbans a refresh check names by default: a board shows a few hundred, and every item
    // costs the main thread its split and its look-up.
    static constexpr std::size_t theMostRefreshKanbans = 100000;

    // A null BSTR is the empty text.
    static HCString Text(BSTR prmText);
    // A required id (cell, kanban, sales order): false for the empty text and for one longer than
    // the longest kept text.
    static bool Id(BSTR prmText, HCString& prmId);
    // A text the server keeps, which may be empty: false when it is longer than the longest kept text.
    static bool Kept(BSTR prmText, HCString& prmKept);
    // A real argument: false for NaN and the infinities, which no quantity or sequence can be.
    static bool Real(double prmValue);
    // A quantity made (a completion, a completed quantity): a plant real (IsPlantReal) of 0 or more,
    // as the ERP and the loads take it back.
    static bool Quantity(double prmValue);
    // A production sequence, a place on a flow line: a plant real (IsPlantReal), which the board's
    // document can write; NaN, the infinities and ±1e308 are no place a board can give.
    static bool ProductionSequence(double prmValue);
    // A date: VT_DATE before the year 1900 and values that give no date are refused; a text is
    // read as "yyyy/mm/dd"; VT_NULL is 1970/01/01, which stands for no date.
    static bool Date(const VARIANT& prmValue, HCDateEx& prmDate);
    // A board's time stamp: VT_DATE and a text are UTC, as the documents write it; anything else
    // a logged failed check and the null stamp. False for a date or text that holds no time (NaN,
    // an infinity, -1e308, a day before the year 100 or after 9999, a text that is no date-time):
    // taken as some stamp, it would skip the stale check of a change, and answer "nothing
    // changed" to a poll.
    static bool TimeStamp(const VARIANT& prmValue, HCDateTimeEx& prmStamp);
    // A comma-separated list of codes (cells, suppliers): every non-empty part, in order.
    static std::vector<HCString> Codes(BSTR prmList);
    // A sequence number given as text, read whole: digits only, within the 32-bit range; false for
    // anything else ("1.5", " 3", "3x", "-1", "4294967300"), which would name a kanban nobody meant.
    static bool SeqNo(const HCString& prmText, int32_t& prmSeqNo);
    // Whether every non-empty item of a comma-separated list of sequence numbers is one.
    static bool SeqNos(const HCString& prmList);
    // Two lists that travel together (kanban ids and sequence numbers, comma-separated): false when
    // their counts differ, when an empty item stands before another item, which would drop the
    // kanbans after it, when a sequence number is not one (SeqNo), or when either names more than
    // prmMostItems kanbans (counted before anything is split). An empty item at the end is dropped.
    static bool KanbanList(BSTR prmIds, BSTR prmSeqNos, std::size_t prmMostItems,
                           std::vector<HCString>& prmIdList, std::vector<int32_t>& prmSeqNoList);
};
