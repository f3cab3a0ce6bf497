// The cursors of the in-memory table: walking, sort orders, filters, changes through a
// cursor and the string parser.
#include "NXRAMFixture.h"

#include "memtable/NXRAMErrors.h"

#include <gtest/gtest.h>

using namespace nxram_test;
using System::Variant;

namespace
{
// Builds a description that differs from the default only in its order, for cursors that walk the
// list from its end.
TNXRAMCursorDesc Descending()
{
    TNXRAMCursorDesc desc;
    desc.Order = nxrcoDescending;
    return desc;
}

// A table of kanbans: KANBANID text, SEQNO integer.
void FillKanbans(TNXRAMTable& prmTable, const std::vector<std::pair<Cell, Cell>>& prmRows)
{
    // The text field holds 10 bytes. On a fresh table the rows get ids 0, 1, 2 and so on in the
    // order given, which the expected id lists below rely on.
    prmTable.FieldDefs()->Add(L"KANBANID", nxrftString, 10);
    prmTable.FieldDefs()->Add(L"SEQNO", nxrftInteger);
    for (const auto& [kanban, seqNo] : prmRows)
    {
        Insert(prmTable, {kanban, seqNo});
    }
}

// Counts the refresh requests a cursor sends to its owner; a delete through a filtered cursor is
// expected to send exactly one.
struct TRefreshCounter : INXRAMCursorOwner
{
    int Refreshes = 0;
    void RefreshRecords(TNXRAMCursor&) override { ++Refreshes; }
};
} // namespace

// One navigation call and the cursor state expected right after it. Result is compared with what
// Next or Prior return, and stays 0 for First and Last, whose return is not checked.
struct WalkStep
{
    char Op; // F first, L last, N next, P prior
    int Result;
    bool Eof;
    bool Bof;
    int RecNo;
    int Physical;
    std::int32_t Id;
};

struct WalkCase
{
    TNXRAMCursorOrder Order;
    int Records;
    std::vector<WalkStep> Steps;
};

TEST(NXRAMCursorWalk, NextAndPriorInBothOrders)
{
    // First stands before the first record (RecNo -1) yet already reads it, and Bof stays true on
    // the first record itself. Next returns 0 while it moves and -2 once it cannot, Prior returns
    // -1 at the start, and Eof turns true on the last record, not past it. Last puts RecNo one
    // past the end, 3 for three records. In descending order RecNo still counts 0, 1, 2 while the
    // physical position runs 2, 1, 0. An empty descending list reports physical -1 where ascending
    // reports 0.
    const WalkCase cases[] = {
        {nxrcoAscending,
         0,
         {{'F', 0, true, true, -1, 0, -1},
          {'N', -2, true, true, -1, 0, -1},
          {'P', -1, true, true, -1, 0, -1}}},
        {nxrcoDescending, 0, {{'F', 0, true, true, -1, -1, -1}, {'N', -2, true, true, -1, -1, -1}}},
        {nxrcoAscending,
         1,
         {{'F', 0, false, true, -1, 0, 0},
          {'N', 0, true, true, 0, 0, 0},
          {'N', -2, true, true, 0, 0, 0},
          {'P', -1, true, true, 0, 0, 0},
          {'L', 0, true, false, 1, 0, 0},
          {'P', 0, true, true, 0, 0, 0}}},
        {nxrcoDescending,
         1,
         {{'F', 0, false, true, -1, 0, 0}, {'N', 0, true, true, 0, 0, 0}, {'N', -2, true, true, 0, 0, 0}}},
        {nxrcoAscending,
         3,
         {{'F', 0, false, true, -1, 0, 0},
          {'N', 0, false, true, 0, 0, 0},
          {'N', 0, false, false, 1, 1, 1},
          {'N', 0, true, false, 2, 2, 2},
          {'N', -2, true, false, 2, 2, 2},
          {'P', 0, false, false, 1, 1, 1},
          {'P', 0, false, true, 0, 0, 0},
          {'P', -1, false, true, 0, 0, 0},
          {'L', 0, true, false, 3, 2, 2},
          {'P', 0, true, false, 2, 2, 2}}},
        {nxrcoDescending,
         3,
         {{'F', 0, false, true, -1, 2, 2},
          {'N', 0, false, true, 0, 2, 2},
          {'N', 0, false, false, 1, 1, 1},
          {'N', 0, true, false, 2, 0, 0},
          {'N', -2, true, false, 2, 0, 0},
          {'P', 0, false, false, 1, 1, 1},
          {'L', 0, true, false, 3, 0, 0}}},
    };
    for (const WalkCase& c : cases)
    {
        // A fresh table per case, so ids and SEQNO both equal the insert index.
        TNXRAMTable table(nullptr);
        FillKanbans(table, {});
        for (int i = 0; i < c.Records; ++i)
        {
            Insert(table, {L"K", i});
        }
        TNXRAMCursorDesc desc;
        desc.Order = c.Order;
        TNXRAMCursor* cursor = Open(table, desc);
        int line = 0;
        for (const WalkStep& step : c.Steps)
        {
            SCOPED_TRACE(testing::Message()
                         << "order " << c.Order << ", " << c.Records << " records, step " << line++);
            int result = 0;
            switch (step.Op)
            {
            case 'F':
                cursor->First();
                break;
            case 'L':
                cursor->Last();
                break;
            case 'N':
                result = cursor->Next();
                break;
            case 'P':
                result = cursor->Prior();
                break;
            }
            EXPECT_EQ(result, step.Result);
            EXPECT_EQ(cursor->Eof(), step.Eof);
            EXPECT_EQ(cursor->Bof(), step.Bof);
            EXPECT_EQ(cursor->GetRecNo(), step.RecNo);
            EXPECT_EQ(cursor->PhysicalPosition(), step.Physical);
            EXPECT_EQ(cursor->CurrentRecordId(), step.Id);
        }
    }
}

TEST(NXRAMCursorWalk, PositionsOutOfRangeReadNoFurtherThanTheList)
{
    TNXRAMTable table(nullptr);
    FillKanbans(table, {{L"A", 1}, {L"B", 2}, {L"C", 3}});
    TNXRAMCursor* cursor = Open(table);
    // A RecNo of 10 past three records gives Eof and reads the last record, id 2; a RecNo of -7
    // reads the first, id 0.
    cursor->SetRecNo(10);
    EXPECT_TRUE(cursor->Eof());
    EXPECT_EQ(cursor->CurrentRecordId(), 2);
    cursor->SetRecNo(-7);
    EXPECT_EQ(cursor->CurrentRecordId(), 0);
    cursor->SetRecNo(1);
    // RecNoOfRecordId answers 2 for id 2 and -1 for an id not in the list, and the cursor is back
    // at RecNo 1 afterwards.
    EXPECT_EQ(cursor->RecNoOfRecordId(2), 2);
    EXPECT_EQ(cursor->RecNoOfRecordId(-1), -1);
    EXPECT_EQ(cursor->RecNoOfRecordId(99), -1);
    EXPECT_EQ(cursor->GetRecNo(), 1); // restored
    // An unknown id leaves the cursor at position -1.
    cursor->Locate(99);
    EXPECT_EQ(cursor->Position(), -1);
    // Descending: the middle record is 3 - 1 - 1.
    cursor->SetOrder(nxrcoDescending);
    cursor->Locate(1);
    EXPECT_EQ(cursor->GetRecNo(), 1);
}

// The walk expected for one sort text, and whether the SEQNO field definition ends up marked
// descending.
struct SortCase
{
    const wchar_t* SortText;
    std::vector<std::int32_t> Order;
    bool SeqNoDescending;
};

TEST(NXRAMCursorSort, SortOrders)
{
    // id: KANBANID, SEQNO
    const std::vector<std::pair<Cell, Cell>> rows = {{L"b", 2}, {L"A", 1}, {L"a", Cell::Null()},
                                                     {L"B", 4}, {L"c", 3}, {L"a", 0}};
    // Rows by id are 0 b/2, 1 A/1, 2 a/null, 3 B/4, 4 c/3, 5 a/0. Text compares without case and
    // nulls come last, so KANBANID;SEQNO gives the a-group 5, 1, 2, then the b-group 0, 3, then 4.
    // Only an upper-case .D reverses a key, and reversed nulls come first, so SEQNO.D gives 2, 3,
    // 4, 0, 1, 5. A lower-case or unknown suffix, a lower-case field name and an unknown field all
    // leave plain ascending SEQNO. The empty text keeps insert order.
    const SortCase cases[] = {
        {L"KANBANID;SEQNO", {5, 1, 2, 0, 3, 4}, false},
        {L"SEQNO.D", {2, 3, 4, 0, 1, 5}, true},
        {L"SEQNO.d", {5, 1, 0, 4, 3, 2}, false},
        {L"SEQNO.X", {5, 1, 0, 4, 3, 2}, false},
        {L"seqno", {5, 1, 0, 4, 3, 2}, false},
        {L"NOSUCH;SEQNO", {5, 1, 0, 4, 3, 2}, false},
        {L"KANBANID.D;SEQNO.D", {4, 3, 0, 2, 1, 5}, true},
        {L"", {0, 1, 2, 3, 4, 5}, false},
    };
    for (const SortCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << StringToUtf8(c.SortText));
        TNXRAMTable table(nullptr);
        FillKanbans(table, rows);
        TNXRAMCursorDesc desc;
        desc.SortedField = c.SortText;
        TNXRAMCursor* cursor = Open(table, desc);
        EXPECT_EQ(Walk(*cursor), c.Order);
        // The descending mark is read from the table's field definition; each case builds a fresh
        // table, so a mark cannot carry over from the previous case.
        EXPECT_EQ(table.FieldDefs()->Items(1)->SortDescending, c.SeqNoDescending);
    }
}

TEST(NXRAMCursorSort, AnUnfilteredSortReordersTheSharedList)
{
    TNXRAMTable table(nullptr);
    FillKanbans(table, {{L"b", 2}, {L"a", 3}, {L"c", 1}});
    TNXRAMCursor* plain = Open(table);
    TNXRAMCursorDesc filtered;
    filtered.FilterField = table.FieldDefs()->Items(0);
    filtered.FilterValue = Variant(L"a");
    filtered.SortedField = L"KANBANID.D";
    TNXRAMCursor* onlyA = Open(table, filtered);
    // Opening the filtered cursor sorts KANBANID.D over its own list only, and the plain cursor
    // still walks in insert order.
    EXPECT_EQ(Walk(*plain), (std::vector<std::int32_t>{0, 1, 2}));
    // A filtered cursor sorts its own list only.
    onlyA->SetSortedField(L"SEQNO");
    EXPECT_EQ(Walk(*plain), (std::vector<std::int32_t>{0, 1, 2}));
    TNXRAMCursorDesc sorted;
    sorted.SortedField = L"SEQNO";
    // An unfiltered cursor sorts the table's record list itself. SEQNO 2, 3, 1 gives 2, 0, 1 for
    // the new cursor, the plain cursor and RecordList alike.
    TNXRAMCursor* bySeqNo = Open(table, sorted);
    EXPECT_EQ(Walk(*bySeqNo), (std::vector<std::int32_t>{2, 0, 1}));
    EXPECT_EQ(Walk(*plain), (std::vector<std::int32_t>{2, 0, 1}));
    EXPECT_EQ(Ids(table.RecordList()), (std::vector<std::int32_t>{2, 0, 1}));
    // Every insert sorts again; clearing the sort order keeps the present order.
    Insert(table, {L"d", 0});
    // The active SEQNO sort places the inserted d/0 at the front.
    EXPECT_EQ(Walk(*plain), (std::vector<std::int32_t>{3, 2, 0, 1}));
    bySeqNo->SetSortedField(L"");
    Insert(table, {L"e", -1});
    // With the sort text cleared, the inserted e/-1 stays at the end though its SEQNO is the
    // smallest.
    EXPECT_EQ(Walk(*plain), (std::vector<std::int32_t>{3, 2, 0, 1, 4}));
    bySeqNo->SetSortedField(L"KANBANID.D");
    // KANBANID.D over e, d, c, b, a gives 4, 3, 2, 0, 1.
    EXPECT_EQ(Walk(*plain), (std::vector<std::int32_t>{4, 3, 2, 0, 1}));
}

// A value the filter should match, one it should not, and the filter value as a Variant of
// whatever kind the case uses.
struct FilterCase
{
    TNXRAMFieldType Type;
    Cell Stored;
    Cell Other;
    Variant Wanted;
};

TEST(NXRAMCursorFilter, EqualityPerTypeWithNulls)
{
    // Each case stores the matching value as record 0, the other as record 1 and a null as record
    // 2, and expects only record 0. The Variant kind need not match the field: Variant(7.0)
    // matches the integer 7. Text equality keeps case, unlike the sort, so Abc does not match abc.
    // The 5-byte field cuts ABCDEFGH to ABCDE, which then matches while ABCD does not.
    const FilterCase cases[] = {
        {nxrftBoolean, 1, 0, Variant(true)},
        {nxrftCurrency, 2.5, 3.5, Variant::Currency(2.5)},
        {nxrftDateTime, 45000.5, 45000.25, Variant::Date(45000.5)},
        {nxrftDuration, 3600, 60, Variant(3600)},
        {nxrftFloat, 1.25, -1.25, Variant(1.25)},
        {nxrftInteger, 7, 8, Variant(7.0)},
        {nxrftSmallint, -3, 3, Variant(static_cast<short>(-3))},
        {nxrftWord, 65535, 1, Variant(65535)},
        {nxrftString, L"Abc", L"abc", Variant(L"Abc")},
        {nxrftString, L"ABCDEFGH", L"ABCD", Variant(L"ABCDE")}, // compared as stored, within 5 bytes
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.Type));
        TNXRAMTable table(nullptr);
        table.FieldDefs()->Add(L"F", c.Type, 5);
        Insert(table, {c.Stored});
        Insert(table, {c.Other});
        Insert(table, {Cell::Null()});
        TNXRAMCursorDesc desc;
        desc.FilterField = table.FieldDefs()->Items(0);
        desc.FilterValue = c.Wanted;
        TNXRAMCursor* cursor = Open(table, desc);
        EXPECT_TRUE(cursor->Filtered());
        EXPECT_EQ(Walk(*cursor), (std::vector<std::int32_t>{0}));
        // A null filter value lets every record through, null fields included.
        cursor->Filter().SetValue(Variant::Null());
        EXPECT_EQ(Walk(*cursor), (std::vector<std::int32_t>{0, 1, 2}));
        // Clearing the field turns filtering off altogether.
        cursor->Filter().SetField(nullptr);
        EXPECT_FALSE(cursor->Filtered());
    }
}

TEST(NXRAMCursorFilter, CallbackAndNotifications)
{
    TNXRAMTable table(nullptr);
    FillKanbans(table, {{L"a", 1}, {L"b", 2}, {L"a", 3}, {L"c", 4}});
    TRefreshCounter owner;
    TNXRAMCursorDesc desc;
    desc.Owner = &owner;
    TNXRAMCursor* cursor = Open(table, desc);
    std::vector<int> asked;
    // The callback gets each record with its index and keeps all but id 1. It is asked about every
    // record, 0 to 3.
    cursor->SetFilterCallback(
        [&](TNXRecordPtr prmRecord, int prmIndex)
        {
            asked.push_back(prmIndex);
            return TNXRAMTable::RecordId(prmRecord) != 1;
        });
    EXPECT_EQ(Walk(*cursor), (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
    // The equality filter is asked first; the callback sees only what passed it.
    asked.clear();
    cursor->Filter().Set(table.FieldDefs()->Items(0), Variant(L"a"));
    // With the equality filter KANBANID = a, only records 0 and 2 reach the callback, and the
    // indexes it gets, 0 and 2, are their places before filtering.
    EXPECT_EQ(asked, (std::vector<int>{0, 2}));
    EXPECT_EQ(Walk(*cursor), (std::vector<std::int32_t>{0, 2}));
    // An insert rebuilds; a delete leaves the filtered list and asks the owner to refresh.
    Insert(table, {L"a", 5});
    // The new a/5 gets id 4 and passes both tests.
    EXPECT_EQ(Walk(*cursor), (std::vector<std::int32_t>{0, 2, 4}));
    cursor->Locate(2);
    // Deleting id 2 takes it out of the filtered list in place, moves the cursor to the following
    // record 4 and asks the owner for one refresh.
    cursor->Delete();
    EXPECT_EQ(owner.Refreshes, 1);
    EXPECT_EQ(Ids(cursor->FilteredList()), (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(cursor->CurrentRecordId(), 4);
    // An index sort on the filter's field rebuilds the filtered list.
    cursor->SetFilterCallback(nullptr);
    // After the callback is dropped, adding the index still yields 0 and 4: the b and c records
    // stay out and the deleted record does not come back.
    table.IndexDefs()->Add(L"KANBANID");
    EXPECT_EQ(Ids(cursor->FilteredList()), (std::vector<std::int32_t>{0, 4}));
}

TEST(NXRAMCursorChange, DeletePositions)
{
    TNXRAMTable table(nullptr);
    FillKanbans(table, {{L"a", 1}, {L"b", 2}, {L"c", 3}});
    TNXRAMCursor* cursor = Open(table);
    cursor->Last();
    cursor->Delete(); // the last record: the new last one is current
    EXPECT_EQ(cursor->CurrentRecordId(), 1);
    EXPECT_EQ(cursor->Position(), 1);
    cursor->First();
    cursor->Delete(); // before the first record: the first one goes
    EXPECT_EQ(cursor->CurrentRecordId(), 1);
    // Removing the last record left empties the table: position -1, no current record, and a
    // further Delete throws.
    cursor->Delete();
    EXPECT_EQ(cursor->Position(), -1);
    EXPECT_EQ(cursor->CurrentRecord(), nullptr);
    EXPECT_EQ(ErrorOf([&] { cursor->Delete(); }), L"Table empty!");

    TNXRAMTable other(nullptr);
    FillKanbans(other, {{L"a", 1}, {L"b", 2}, {L"c", 3}});
    // First reads id 2 from RecNo -1. The first Next moves to RecNo 0 on id 2, and the second
    // moves to id 1.
    TNXRAMCursor* descending = Open(other, Descending());
    descending->Next();
    descending->Next(); // on record 1
    descending->Delete();
    EXPECT_EQ(descending->CurrentRecordId(), 0); // the next record of the walk
    descending->Delete();
    // Deleting id 0 leaves only id 2, which becomes current.
    EXPECT_EQ(descending->CurrentRecordId(), 2);
}

TEST(NXRAMCursorChange, InsertUpdateAndSetFieldThroughTheCursor)
{
    TNXRAMTable table(nullptr);
    FillKanbans(table, {{L"b", 2}, {L"a", 3}, {L"c", 1}});
    table.IndexDefs()->Add(L"SEQNO");
    TNXRAMCursorDesc desc;
    desc.IndexNumber = 0;
    // The cursor walks index 0 on SEQNO, where the keys 2, 3, 1 give 2, 0, 1.
    TNXRAMCursor* bySeqNo = Open(table, desc);
    TNXRAMCursor* plain = Open(table);
    EXPECT_EQ(Walk(*bySeqNo), (std::vector<std::int32_t>{2, 0, 1}));

    plain->Locate(1);
    // Inserting through a cursor standing on record 1 puts the new record in front of it in the
    // record list and makes it current. The index places its key 0 first.
    plain->InsertRecord(*MakeRow(table, {L"d", 0}), false);
    EXPECT_EQ(plain->CurrentRecordId(), 3);
    EXPECT_EQ(Ids(table.RecordList()), (std::vector<std::int32_t>{0, 3, 1, 2}));
    EXPECT_EQ(Walk(*bySeqNo), (std::vector<std::int32_t>{3, 2, 0, 1}));

    // Changing the key re-sorts the index and keeps the cursor on its record.
    bySeqNo->Locate(3);
    const std::int32_t nine = 9;
    // The new SEQNO 9 moves id 3 from first to last in the index while the cursor stays on it.
    bySeqNo->SetField(1, &nine);
    EXPECT_EQ(bySeqNo->CurrentRecordId(), 3);
    EXPECT_EQ(Walk(*bySeqNo), (std::vector<std::int32_t>{2, 0, 1, 3}));

    plain->Locate(0);
    // Setting record 0's SEQNO to 10 moves it to the end: keys 1, 3, 9, 10 belong to ids 2, 1, 3,
    // 0.
    plain->UpdateRecord(*MakeRow(table, {L"b", 10}));
    EXPECT_EQ(Walk(*bySeqNo), (std::vector<std::int32_t>{2, 1, 3, 0}));
    auto wrong = MakeRow(table, {L"x", 1});
    // A row whose field type differs from the definition is refused, and the text read back
    // afterwards is still b.
    wrong->FieldArray[0].FieldType = nxrftInteger;
    plain->Locate(0);
    EXPECT_EQ(ErrorOf([&] { plain->UpdateRecord(*wrong); }),
              L"DEVELOPPER NOTE: Mismatch between ARecordStruct.FieldArrayPtr^[ VI ].FieldType and "
              L"FFieldDefs[ VI ].DataType.");
    std::uint8_t text[10];
    bool isNull = true;
    // size is passed by reference and holds the buffer's capacity.
    int size = 10;
    plain->GetField(0, text, isNull, size);
    EXPECT_EQ(GetBoundedText(text, 10), L"b"); // unchanged

    // AppendBlank adds id 4, leaves its SEQNO null and makes it current.
    plain->AppendBlank();
    EXPECT_EQ(plain->CurrentRecordId(), 4);
    plain->GetField(1, text, isNull, size);
    EXPECT_TRUE(isNull);
}

TEST(NXStringParser, PartsAndBounds)
{
    // Parts are cut at each ;. A trailing separator adds no empty part, yet a lone ; yields one
    // empty part, and two separators in a row yield an empty part between them. Empty text yields
    // none.
    const std::pair<const wchar_t*, std::vector<String>> cases[] = {
        {L"", {}},
        {L"A", {L"A"}},
        {L"A;B", {L"A", L"B"}},
        {L"A;B;", {L"A", L"B"}},
        {L"A;;B", {L"A", L"", L"B"}},
        {L";", {L""}},
        {L"KANBANID.D;SEQNO", {L"KANBANID.D", L"SEQNO"}},
    };
    for (const auto& [text, parts] : cases)
    {
        TNXStringParser parser(L";", text);
        ASSERT_EQ(parser.Count(), static_cast<int>(parts.size())) << StringToUtf8(text);
        for (int i = 0; i < parser.Count(); ++i)
        {
            EXPECT_EQ(parser.Items(i), parts[static_cast<std::size_t>(i)]);
        }
        // Items throws for indexes outside 0..Count()-1, for every text including the empty one.
        EXPECT_EQ(ErrorOf([&] { parser.Items(parser.Count()); }), L"StringParser : Index out of Bounds");
        EXPECT_EQ(ErrorOf([&] { parser.Items(-1); }), L"StringParser : Index out of Bounds");
    }
}
