// The memory dataset over an in-memory table, with the data sources and links it is used through.
#include "NXRAMFixture.h"

#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/TNXMemoryDatasetFieldDef.h"
#include "testsupport/ClientTestSupport.h"
#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TBookmarkList.h"
#include "vcl/db/TBooleanField.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TFieldDataLink.h"
#include "vcl/db/TIntegerField.h"
#include "vcl/db/TStringField.h"
#include "vcl/db/TimeStamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace nxram_test;

namespace
{

// A table of one field of each type.
void AddEveryType(TNXRAMTable& prmTable)
{
    // Nine fields, one of each table field type. NAME holds 8 characters, which later cuts
    // "Crankshaft" to "Cranksha".
    TNXRAMFieldDefs& defs = *prmTable.FieldDefs();
    defs.Add(L"FLAG", nxrftBoolean);
    defs.Add(L"PRICE", nxrftCurrency);
    defs.Add(L"DUE", nxrftDateTime);
    defs.Add(L"TAKT", nxrftDuration);
    defs.Add(L"RATE", nxrftFloat);
    defs.Add(L"QTY", nxrftInteger);
    defs.Add(L"LINE", nxrftSmallint);
    defs.Add(L"NAME", nxrftString, 8);
    defs.Add(L"BIN", nxrftWord);
}

// The kanban table of the boards: the grid's two datasets sort it by kanban and sequence.
void AddKanbanFields(TNXRAMTable& prmTable)
{
    prmTable.FieldDefs()->Add(L"KANBANID", nxrftString, 10);
    prmTable.FieldDefs()->Add(L"SEQNO", nxrftInteger);
    prmTable.FieldDefs()->Add(L"QTY", nxrftInteger);
}

// The texts of one field from the first row to the last.
std::vector<String> Column(TDataSet& prmDataSet, const wchar_t* prmFieldName)
{
    // Walks from First to Eof, so the dataset is left past its last row. Callers move it again
    // before they read a current record.
    std::vector<String> texts;
    prmDataSet.First();
    while (!prmDataSet.Eof())
    {
        texts.push_back(prmDataSet.FieldByName(prmFieldName)->AsString());
        prmDataSet.Next();
    }
    return texts;
}

std::vector<String> Texts(std::initializer_list<const wchar_t*> prmTexts)
{
    return std::vector<String>(prmTexts.begin(), prmTexts.end());
}

// A dataset whose state a test may set directly, to reach the states the framework enters only
// on its own way (set-key, new-value) or that a read-only dataset never enters (edit).
class TProbeDataset : public TNXMemoryDataset
{
public:
    using TDataSet::RestoreState;
    using TDataSet::SetTempState;
    using TNXMemoryDataset::TNXMemoryDataset;
};

// The table order is K2/1/10, K1/2/20, K1/1/30, so sorting by KANBANID;SEQNO reverses it. In the
// checks, QTY (10, 20, 30) names each row.
struct KanbanBoard : ::testing::Test
{
    KanbanBoard()
    {
        AddKanbanFields(table);
        Insert(table, {L"K2", 1, 10});
        Insert(table, {L"K1", 2, 20});
        Insert(table, {L"K1", 1, 30});
        // Only the table is attached here; each test sets its sorting or indexes before it opens
        // the grid.
        grid.SetRAMTable(&table);
    }

    // Declared before grid, so by C++ member order the table is destroyed after the dataset that
    // reads it.
    TNXRAMTable table{nullptr};
    TNXMemoryDataset grid{nullptr};
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening and field definitions

TEST(MemoryDatasetOpen, WithoutTableTheOpeningFails)
{
    TNXMemoryDataset dataset(nullptr);
    // Opening without a table throws this text and leaves the dataset closed.
    EXPECT_EQ(ErrorOf([&] { dataset.Open(); }), L"missing property : RAMTable");
    EXPECT_FALSE(dataset.Active());
}

TEST(MemoryDatasetOpen, DefaultFieldsFollowTheTable)
{
    TNXRAMTable table(nullptr);
    AddEveryType(table);
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    struct Expected
    {
        const wchar_t* name;
        TFieldType type;
        int size;
        const char* className;
    };
    // The duration field TAKT comes out as a plain TIntegerField of ftInteger, and only the string
    // field reports a Size.
    const Expected expected[] = {
        {L"FLAG", ftBoolean, 0, "TBooleanField"},   {L"PRICE", ftCurrency, 0, "TCurrencyField"},
        {L"DUE", ftDateTime, 0, "TDateTimeField"},  {L"TAKT", ftInteger, 0, "TIntegerField"},
        {L"RATE", ftFloat, 0, "TFloatField"},       {L"QTY", ftInteger, 0, "TIntegerField"},
        {L"LINE", ftSmallint, 0, "TSmallintField"}, {L"NAME", ftString, 8, "TStringField"},
        {L"BIN", ftWord, 0, "TWordField"},
    };
    ASSERT_EQ(dataset.FieldCount(), 9);
    // Offsets start at 1 because byte 0 is FLAG's state byte. Each later area starts after the
    // previous area and its own field's state byte, so PRICE is at 1 + 1 + 1 = 3 and DUE at 3 + 8
    // + 1 = 12.
    int offset = 1;
    // Data area sizes in field order; NAME, of size 8, takes 9.
    const int areas[] = {1, 8, 8, 4, 8, 4, 2, 9, 2};
    for (int i = 0; i < 9; ++i)
    {
        TField* field = dataset.Fields(i);
        EXPECT_EQ(field->FieldName(), expected[i].name);
        EXPECT_EQ(field->DataType(), expected[i].type) << i;
        EXPECT_EQ(field->Size(), expected[i].size) << i;
        EXPECT_EQ(String(field->ClassName()),
                  String(expected[i].className, expected[i].className + std::strlen(expected[i].className)));
        EXPECT_EQ(field->FieldNo(), i + 1);
        // Each data area comes right after its state byte, one field after the other.
        EXPECT_EQ(dataset.FieldDefByNumber(i + 1)->Offset, offset) << i;
        offset += areas[i] + 1;
    }
    // The default fields go with the closing; the definitions stay.
    dataset.Close();
    EXPECT_EQ(dataset.FieldCount(), 0);
    EXPECT_EQ(dataset.FieldDefs()->Count(), 9);
}

TEST(MemoryDatasetOpen, FieldDefByNumber)
{
    TNXRAMTable table(nullptr);
    AddKanbanFields(table);
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    // Field numbers count from 1. Zero and negative numbers give nullptr, while a number above the
    // count throws.
    EXPECT_EQ(dataset.FieldDefByNumber(0), nullptr);
    EXPECT_EQ(dataset.FieldDefByNumber(-3), nullptr);
    EXPECT_EQ(dataset.FieldDefByNumber(2)->Name, L"SEQNO");
    EXPECT_EQ(dataset.FieldDefByNumber(2)->RAMFieldDef, table.FieldDefs()->Items(1));
    EXPECT_EQ(ErrorOf([&] { dataset.FieldDefByNumber(4); }), L"Invalid field number");
    // A definition whose own number no longer matches its position is refused with a separate
    // error.
    dataset.FieldDefs()->Items(1)->SetFieldNo(7);
    EXPECT_EQ(ErrorOf([&] { dataset.FieldDefByNumber(2); }), L"Field does not match definition");
    // The number is put back before the dataset is closed and destroyed at the end of the test.
    dataset.FieldDefs()->Items(1)->SetFieldNo(2);
}

TEST(MemoryDatasetOpen, APersistentFieldWithoutTableFieldFailsTheOpening)
{
    TNXRAMTable table(nullptr);
    AddKanbanFields(table);
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    // A persistent field named after no table field. The failed opening must also leave no cursor
    // open on the table.
    TStringField wrong(nullptr);
    wrong.SetFieldName(L"NOSUCH");
    wrong.SetDataSet(&dataset);
    EXPECT_FALSE(ErrorOf([&] { dataset.Open(); }).empty());
    EXPECT_FALSE(dataset.Active());
    EXPECT_EQ(table.CursorCount(), 0);
}

// A board's dataset that shows 7 of the table's 16 fields.
TEST(MemoryDatasetChanges, HiddenFieldsAreNullOnInsertAndKeptByAnEdit)
{
    TNXRAMTable table(nullptr);
    // Sixteen integer fields F0 to F15 hold the values 100 to 115 in one row. The dataset shows
    // only the even fields F0 to F12.
    for (int i = 0; i < 16; ++i)
    {
        table.FieldDefs()->Add(L"F" + std::to_wstring(i), nxrftInteger);
    }
    std::vector<Cell> full;
    for (int i = 0; i < 16; ++i)
    {
        full.push_back(Cell(100 + i));
    }
    Insert(table, full);

    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    std::vector<std::unique_ptr<TIntegerField>> shown;
    for (int i : {0, 2, 4, 6, 8, 10, 12})
    {
        shown.push_back(std::make_unique<TIntegerField>(nullptr));
        shown.back()->SetFieldName(L"F" + std::to_wstring(i));
        shown.back()->SetDataSet(&dataset);
    }
    dataset.Open();
    // Only the seven persistent fields get definitions, not all sixteen table fields.
    ASSERT_EQ(dataset.FieldDefs()->Count(), 7);

    // Edit of the full record: one shown field changes, the nine hidden ones keep their values.
    dataset.Edit();
    dataset.FieldByName(L"F4")->SetAsInteger(44);
    dataset.Post();
    // A cursor straight on the table reads all 16 fields, hidden ones included, four bytes each.
    // By the expectations, First then Next lands on the only row.
    TNXRAMCursor* reader = Open(table);
    reader->First();
    reader->Next();
    for (int i = 0; i < 16; ++i)
    {
        std::int32_t value = 0;
        bool isNull = true;
        int size = 4;
        reader->GetField(i, &value, isNull, size);
        EXPECT_FALSE(isNull) << i;
        EXPECT_EQ(value, i == 4 ? 44 : 100 + i) << i;
    }

    // A new record gets values only in the shown fields.
    dataset.Append();
    dataset.FieldByName(L"F0")->SetAsInteger(1);
    dataset.Post();
    // The reader was opened before the append. The test calls FilterChanged on it before walking
    // to the new row, and Last then Prior lands on that row.
    reader->FilterChanged();
    reader->Last();
    reader->Prior();
    int nulls = 0;
    for (int i = 0; i < 16; ++i)
    {
        std::int32_t value = 0;
        bool isNull = true;
        int size = 4;
        reader->GetField(i, &value, isNull, size);
        nulls += isNull ? 1 : 0;
    }
    // Only F0 was set, so the six other shown fields and the nine hidden ones give 15 nulls.
    EXPECT_EQ(nulls, 15);
    table.CloseCursor(reader);
}

// ---------------------------------------------------------------------------------------------
// Two datasets on one sorted table (the Production Leveling board)

TEST_F(KanbanBoard, APostLeavesThePosterOnTheNewRowInSortOrder)
{
    // Both datasets sort by kanban, then sequence. The grid posts, and the second dataset must
    // show the new row in its sorted place.
    TNXMemoryDataset second(nullptr);
    second.SetRAMTable(&table);
    grid.SetSortedField(L"KANBANID;SEQNO");
    second.SetSortedField(L"KANBANID;SEQNO");
    grid.Open();
    second.Open();
    // The sorted order K1/1, K1/2, K2/1 gives the sequences 1, 2, 1.
    EXPECT_EQ(Column(grid, L"SEQNO"), Texts({L"1", L"2", L"1"}));

    grid.First();
    grid.Next();
    // The new row is inserted at row 2, and K1/3 sorts after K1/2. After the post the grid stands
    // on it at RecNo 3 of 4.
    grid.Insert();
    grid.FieldByName(L"KANBANID")->SetAsString(L"K1");
    grid.FieldByName(L"SEQNO")->SetAsInteger(3);
    grid.Post();
    EXPECT_EQ(grid.FieldByName(L"SEQNO")->AsInteger(), 3);
    EXPECT_EQ(grid.RecNo(), 3);
    EXPECT_EQ(grid.RecordCount(), 4);
    EXPECT_EQ(Column(second, L"KANBANID"), Texts({L"K1", L"K1", L"K1", L"K2"}));
    EXPECT_EQ(Column(second, L"SEQNO"), Texts({L"1", L"2", L"3", L"1"}));
}

TEST_F(KanbanBoard, AnInsertInTheMiddleIsAppendedToTheTable)
{
    grid.Open();
    grid.First();
    grid.Next();
    grid.Insert();
    grid.FieldByName(L"KANBANID")->SetAsString(L"K9");
    grid.Post();
    // Without a sort, the new row takes id 3 at the end of the table's record list. It shows last,
    // at RecNo 4, not at row 2 where it was inserted.
    EXPECT_EQ(Ids(table.RecordList()).back(), 3);
    EXPECT_EQ(grid.RecNo(), 4);
    EXPECT_EQ(Column(grid, L"KANBANID"), Texts({L"K2", L"K1", L"K1", L"K9"}));
}

TEST_F(KanbanBoard, InsertRecordGoesInAtTheCurrentRecordAndAppendRecordAtTheEnd)
{
    grid.Open();
    // InsertRecord at row 2 puts QTY 50 between 10 and 20, while AppendRecord adds 60 after the
    // last row. Each call leaves the dataset on its new row.
    grid.SetRecNo(2);
    grid.InsertRecord({System::Variant(L"K5"), System::Variant(5), System::Variant(50)});
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 50);
    grid.AppendRecord({System::Variant(L"K6"), System::Variant(6), System::Variant(60)});
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 60);
    EXPECT_EQ(Column(grid, L"QTY"), Texts({L"10", L"50", L"20", L"30", L"60"}));
}

TEST_F(KanbanBoard, ADeleteRefreshesTheOtherDataset)
{
    // The other one shows its rows in a grid of three.
    TNXMemoryDataset second(nullptr);
    second.SetRAMTable(&table);
    TDataSource source(nullptr);
    source.SetDataSet(&second);
    TDataLink rows;
    rows.SetBufferCount(3);
    rows.SetDataSource(&source);
    grid.Open();
    second.Open();
    // The table order is 10, 20, 30. Last then Prior puts the second dataset on 20 while the grid
    // deletes 30.
    second.Last();
    ASSERT_EQ(second.FieldByName(L"QTY")->AsInteger(), 30);
    second.Prior();
    grid.Last();
    grid.Delete();
    EXPECT_EQ(grid.RecordCount(), 2);
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 20);
    // The other one still stands on its own row, and no longer shows the deleted one.
    EXPECT_EQ(second.FieldByName(L"QTY")->AsInteger(), 20);
    EXPECT_EQ(second.RecordCount(), 2);
    second.Last();
    EXPECT_EQ(second.FieldByName(L"QTY")->AsInteger(), 20);
    // Deleting the row the other stands on moves it to a neighbour.
    grid.First();
    grid.Delete();
    EXPECT_EQ(second.FieldByName(L"QTY")->AsInteger(), 20);
    second.First();
    // After the two deletes only the row with 20 is left, and both datasets stand on it. Deleting
    // it empties the second dataset too.
    grid.Delete();
    EXPECT_TRUE(second.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Field data

TEST(MemoryDatasetFieldData, EveryTypeGoesFromNullToAValueAndBack)
{
    TNXRAMTable table(nullptr);
    AddEveryType(table);
    // One row with every field null, so each case starts from null.
    Insert(table, {});
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    const TDateTime due = EncodeDate(2027, 3, 17) + EncodeTime(8, 30, 15, 250);
    struct Case
    {
        const wchar_t* field;
        System::Variant value;
    };
    // TAKT takes a plain integer of seconds, since the duration field comes out as an integer
    // field.
    const Case cases[] = {
        {L"FLAG", System::Variant(true)},     {L"PRICE", System::Variant(12.5)},
        {L"DUE", System::Variant::Date(due)}, {L"TAKT", System::Variant(5400)},
        {L"RATE", System::Variant(0.125)},    {L"QTY", System::Variant(-7)},
        {L"LINE", System::Variant(short(3))}, {L"NAME", System::Variant(L"Axle")},
        {L"BIN", System::Variant(65535)},
    };
    for (const Case& c : cases)
    {
        TField* field = dataset.FieldByName(c.field);
        EXPECT_TRUE(field->IsNull()) << field->FieldName();
        dataset.Edit();
        field->SetValue(c.value);
        dataset.Post();
        EXPECT_FALSE(field->IsNull()) << field->FieldName();
        EXPECT_EQ(field->Value(), c.value) << field->FieldName();
        // Closing and reopening rebuilds the default fields, so the field pointer is fetched
        // again.
        dataset.Close();
        dataset.Open();
        field = dataset.FieldByName(c.field);
        EXPECT_EQ(field->Value(), c.value) << field->FieldName() << " after reopening";
        dataset.Edit();
        field->Clear();
        dataset.Post();
        EXPECT_TRUE(field->IsNull()) << field->FieldName();
    }
}

TEST(MemoryDatasetFieldData, DateTimesKeepMillisecondsAndTextsTheirSize)
{
    TNXRAMTable table(nullptr);
    AddEveryType(table);
    Insert(table, {});
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    dataset.Edit();
    const TDateTime exact = EncodeDate(2027, 3, 17) + EncodeTime(8, 30, 15, 250);
    // The value is 0.4 ms past a whole millisecond. It reads back equal to the exact time, so the
    // stored value drops the fraction.
    dataset.FieldByName(L"DUE")->SetAsDateTime(exact + 0.4 / 86400000.0);
    dataset.FieldByName(L"NAME")->SetAsString(L"Crankshaft");
    dataset.Post();
    EXPECT_DOUBLE_EQ(DateTimeToMSecs(dataset.FieldByName(L"DUE")->AsDateTime()), DateTimeToMSecs(exact));
    // Ten characters in a field of size 8 keep only the first eight.
    EXPECT_EQ(dataset.FieldByName(L"NAME")->AsString(), L"Cranksha");
}

TEST(MemoryDatasetFieldData, WritingAFieldDependsOnTheState)
{
    TNXRAMTable table(nullptr);
    AddKanbanFields(table);
    Insert(table, {L"K1", 1, 10});
    TProbeDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    // Set before opening; the lines below show it cannot be changed while the dataset is open.
    dataset.SetReadOnly(true);
    dataset.Open();
    TField* seq = dataset.FieldByName(L"SEQNO");
    // The message below shows this label, not the field name.
    seq->DisplayLabel = L"Sequence";

    // In browse state a write throws this text.
    EXPECT_EQ(ErrorOf([&] { seq->SetAsInteger(2); }), L"Not in EDIT MODES");
    EXPECT_EQ(ErrorOf([&] { dataset.SetReadOnly(false); }), DBText::DataSetOpen);
    EXPECT_EQ(ErrorOf([&] { dataset.Edit(); }), DBText::DataSetReadOnly);

    // SetTempState returns the state to restore. Edit state is entered this way because Edit()
    // refuses a read-only dataset.
    const TDataSetState saved = dataset.SetTempState(dsEdit);
    EXPECT_EQ(ErrorOf([&] { seq->SetAsInteger(2); }), L"Field Read-Only : Sequence");
    // Set-key and new-value states have no record buffer here: the write is passed over.
    for (TDataSetState state : {dsSetKey, dsNewValue, dsInternalCalc})
    {
        // These states give no error and change nothing: the value read after RestoreState is
        // still 1.
        dataset.SetTempState(state);
        EXPECT_EQ(ErrorOf([&] { seq->SetAsInteger(2); }), L"") << state;
    }
    dataset.RestoreState(saved);
    EXPECT_EQ(seq->AsInteger(), 1);

    // A filter handler may write into the record it is shown, read-only or not.
    int written = 0;
    // Setting the handler runs it over the records at once, since written is 9 right after the
    // call. The write made there does not show in the dataset's current record, which still reads
    // 1.
    dataset.SetOnFilterRecord(
        [&](TDataSet* prmDataSet, bool&)
        {
            prmDataSet->FieldByName(L"SEQNO")->SetAsInteger(9);
            written = prmDataSet->FieldByName(L"SEQNO")->AsInteger();
        });
    EXPECT_EQ(written, 9);
    EXPECT_EQ(seq->AsInteger(), 1);
}

TEST(MemoryDatasetFieldData, OnCalcFieldsMayNotWriteDataFields)
{
    TNXRAMTable table(nullptr);
    AddKanbanFields(table);
    Insert(table, {L"K1", 1, 10});
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    TStringField id(nullptr);
    id.SetFieldName(L"KANBANID");
    id.SetSize(10);
    id.SetDataSet(&dataset);
    TIntegerField twice(nullptr);
    twice.SetFieldName(L"TWICE");
    twice.SetFieldKind(fkCalculated);
    twice.SetDataSet(&dataset);
    String error;
    // Runs while the dataset opens. "K1" has 2 characters, so TWICE reads 4.
    dataset.OnCalcFields = [&](TDataSet*)
    {
        twice.SetAsInteger(static_cast<int>(id.AsString().size()) * 2);
        error = ErrorOf([&] { id.SetAsString(L"X"); });
    };
    dataset.Open();
    EXPECT_EQ(twice.AsInteger(), 4);
    EXPECT_EQ(error, L"Not in EDIT MODES");
    // Only the persistent data field KANBANID gets a definition. The calculated TWICE gets none,
    // and neither do SEQNO and QTY, which have no persistent field.
    EXPECT_EQ(dataset.FieldDefs()->Count(), 1);
}

// ---------------------------------------------------------------------------------------------
// Navigation and bookmarks

TEST_F(KanbanBoard, RecNoAndTheIndexOrderOfAnOpenDataset)
{
    // The QTY index orders the rows 10, 20, 30, which here is also the table order, so SEQNO reads
    // 1, 2, 1.
    table.IndexDefs()->Add(L"SEQNO");
    table.IndexDefs()->Add(L"QTY");
    grid.SetIndexName(L"QTY");
    EXPECT_EQ(grid.IndexName(), L"QTY");
    grid.Open();
    EXPECT_EQ(Column(grid, L"SEQNO"), Texts({L"1", L"2", L"1"}));
    grid.First();
    grid.Next();
    EXPECT_EQ(grid.RecNo(), 2);
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 20);
    // The next move walks the other way; the row shown stays until then.
    grid.SetIndexOrder(nxrcoDescending);
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 20);
    grid.Next();
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 10);
    EXPECT_EQ(Column(grid, L"QTY"), Texts({L"30", L"20", L"10"}));
    grid.SetRecNo(1);
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 30);

    // An unknown index name leaves no index selected.
    grid.SetIndexName(L"NOSUCH");
    EXPECT_EQ(grid.IndexName(), L"");
}

TEST_F(KanbanBoard, Bookmarks)
{
    grid.Open();
    const TBookmark three = {3, 0, 0, 0};
    const TBookmark seven = {7, 0, 0, 0};
    // For these two bookmarks the result 4 equals 7 − 3. Against an empty bookmark the result is 2
    // from either side.
    EXPECT_EQ(grid.CompareBookmarks(three, seven), 4);
    EXPECT_EQ(grid.CompareBookmarks(three, TBookmark()), 2);
    EXPECT_EQ(grid.CompareBookmarks(TBookmark(), seven), 2);
    EXPECT_TRUE(grid.BookmarkValid(three));
    EXPECT_FALSE(grid.BookmarkValid({0xff, 0xff, 0xff, 0xff}));
    EXPECT_FALSE(grid.BookmarkValid(TBookmark()));

    grid.Last();
    const TBookmark last = grid.GetBookmark();
    // QTY.D sorts QTY from high to low. The row with 30 moves from last place to RecNo 1 and stays
    // current.
    grid.SetSortedField(L"QTY.D");
    // The re-sort keeps the dataset on its record.
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 30);
    EXPECT_EQ(grid.RecNo(), 1);
    grid.Last();
    // The bookmark taken before the re-sort still finds the row with 30.
    grid.GotoBookmark(last);
    EXPECT_EQ(grid.FieldByName(L"QTY")->AsInteger(), 30);
    EXPECT_EQ(Column(grid, L"QTY"), Texts({L"30", L"20", L"10"}));
}

TEST_F(KanbanBoard, TheBookmarkListKeepsCompareBookmarksOrder)
{
    TDataSource source(nullptr);
    source.SetDataSet(&grid);
    TDataLink link;
    link.SetDataSource(&source);
    // The list reads the grid's current row through the link and its source.
    TBookmarkList selected(link);
    grid.Open();
    // Rows are picked out of order, each one twice. The second pick adds nothing, so the count
    // stays at 3, and the list keeps the rows so that neighbours compare below zero.
    for (int row : {3, 1, 2})
    {
        grid.SetRecNo(row);
        selected.SetCurrentRowSelected(true);
        selected.SetCurrentRowSelected(true);
    }
    ASSERT_EQ(selected.Count(), 3);
    for (int i = 0; i + 1 < selected.Count(); ++i)
    {
        EXPECT_LT(grid.CompareBookmarks(selected.Items(i), selected.Items(i + 1)), 0);
    }
    grid.SetRecNo(2);
    EXPECT_TRUE(selected.CurrentRowSelected());
    selected.SetCurrentRowSelected(false);
    EXPECT_FALSE(selected.CurrentRowSelected());
    EXPECT_EQ(selected.Count(), 2);
    // A closed dataset has no current row that could be selected.
    grid.Close();
    EXPECT_FALSE(selected.CurrentRowSelected());
}

// ---------------------------------------------------------------------------------------------
// Locate and Lookup

TEST(MemoryDatasetSearch, LocateAndLookup)
{
    TNXRAMTable table(nullptr);
    AddKanbanFields(table);
    // Rows 1 to 5 are Abc, xyz, abd, Abc and ab. Each QTY is one more than the number of rows
    // before it, so QTY equals the row number, and foundQty is the expected RecNo.
    for (const wchar_t* id : {L"Abc", L"xyz", L"abd", L"Abc", L"ab"})
    {
        Insert(table, {id, 1, static_cast<int>(table.RecordCount()) + 1});
    }
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    struct Case
    {
        const wchar_t* key;
        unsigned options;
        int startRow;
        int foundQty; // 0: not found, the dataset stays on startRow
    };
    // The "ab*" rows fit a trailing * being dropped from the key: an exact "ab" matches only row
    // 5, and a partial "ab" from row 2 first meets abd at row 3. A case-sensitive "Ab" from row 2
    // skips row 1 and matches row 4.
    const Case cases[] = {
        {L"abd", 0, 1, 3},
        {L"ABD", 0, 1, 0},
        {L"ABD", loCaseInsensitive, 1, 3},
        {L"aB", loCaseInsensitive | loPartialKey, 1, 1},
        // Partial matching starts from the current record.
        {L"aB", loCaseInsensitive | loPartialKey, 2, 3},
        {L"Ab", loPartialKey, 2, 4},
        {L"ab*", 0, 1, 5},
        {L"ab*", loPartialKey, 2, 3},
        {L"q", loPartialKey, 3, 0},
    };
    for (const Case& c : cases)
    {
        dataset.SetRecNo(c.startRow);
        const bool found = dataset.Locate(L"KANBANID", System::Variant(c.key), c.options);
        EXPECT_EQ(found, c.foundQty != 0) << c.key << " " << c.options;
        // A failed Locate leaves the dataset where it started.
        EXPECT_EQ(dataset.RecNo(), c.foundQty != 0 ? c.foundQty : c.startRow) << c.key << " " << c.options;
    }
    dataset.SetRecNo(1);
    // Lookup moves to the found row (RecNo 2) and returns its QTY. A failed Lookup returns null
    // and does not move.
    EXPECT_EQ(dataset.Lookup(L"KANBANID", System::Variant(L"xyz"), L"QTY"), System::Variant(2));
    EXPECT_EQ(dataset.RecNo(), 2);
    EXPECT_TRUE(dataset.Lookup(L"KANBANID", System::Variant(L"none"), L"QTY").IsNull());
    EXPECT_EQ(dataset.RecNo(), 2);
}

// ---------------------------------------------------------------------------------------------
// Texts

TEST(MemoryDatasetTexts, DurationBooleanAndDateTimeFields)
{
    const ScopedFormatSettings locale(TFormatSettings::Invariant());
    const TDateTime now = EncodeDate(2027, 3, 17) + EncodeTime(9, 45, 30, 125);
    const FixedClock clock(now);
    TNXRAMTable table(nullptr);
    AddEveryType(table);
    // The values fill FLAG, PRICE, DUE, TAKT and RATE in field order. The 1.0 makes FLAG true, and
    // TAKT holds 7200 s, shown as 2 h.
    Insert(table, {1.0, 0, 0, 7200, 1234.5});
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    TField* takt = dataset.FieldByName(L"TAKT");
    EXPECT_EQ(takt->DisplayText(), L"2 h");
    EXPECT_EQ(dataset.FieldByName(L"FLAG")->DisplayText(), L"True");
    dataset.Edit();
    // Text goes through the duration parser: 90 min is stored as 5400 s. An empty text makes the
    // field null and its display empty.
    takt->SetText(L"90 min");
    EXPECT_EQ(takt->AsInteger(), 5400);
    takt->SetText(L"");
    EXPECT_TRUE(takt->IsNull());
    EXPECT_EQ(takt->DisplayText(), L"");
    dataset.FieldByName(L"FLAG")->SetAsBoolean(false);
    EXPECT_EQ(dataset.FieldByName(L"FLAG")->Text(), L"False");
    TField* due = dataset.FieldByName(L"DUE");
    // "*" is now, to the second.
    due->SetText(L"*");
    // The clock stands 125 ms past the second, so "*" reads back 125 ms before now.
    EXPECT_DOUBLE_EQ(DateTimeToMSecs(due->AsDateTime()), DateTimeToMSecs(now) - 125);
    due->SetText(L"");
    EXPECT_TRUE(due->IsNull());
    EXPECT_EQ(due->DisplayText(), L"");
    // The post keeps TAKT null and FLAG false.
    dataset.Post();
    EXPECT_TRUE(takt->IsNull());
    EXPECT_FALSE(dataset.FieldByName(L"FLAG")->AsBoolean());
}

TEST(MemoryDatasetTexts, AFieldWithAHandlerOfItsOwnKeepsIt)
{
    TNXRAMTable table(nullptr);
    AddEveryType(table);
    Insert(table, {1.0, 0, 0, 7200});
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    TIntegerField takt(nullptr);
    takt.SetFieldName(L"TAKT");
    // A handler set on the persistent field wins over the duration text, so 7200 shows as "own".
    takt.OnGetText = [](TField*, String& prmText, bool) { prmText = L"own"; };
    takt.SetDataSet(&dataset);
    dataset.Open();
    EXPECT_EQ(takt.DisplayText(), L"own");
}

// ---------------------------------------------------------------------------------------------
// Master and detail

struct MasterDetail : ::testing::Test
{
    MasterDetail()
    {
        // Cells C1 to C3. Kanbans K11 and K12 belong to C1 and K21 to C2, linked on CELL through
        // cellSource.
        cellTable.FieldDefs()->Add(L"CELL", nxrftString, 6);
        Insert(cellTable, {L"C1"});
        Insert(cellTable, {L"C2"});
        Insert(cellTable, {L"C3"});
        kanbanTable.FieldDefs()->Add(L"CELL", nxrftString, 6);
        kanbanTable.FieldDefs()->Add(L"KANBANID", nxrftString, 10);
        Insert(kanbanTable, {L"C1", L"K11"});
        Insert(kanbanTable, {L"C2", L"K21"});
        Insert(kanbanTable, {L"C1", L"K12"});
        cells.SetRAMTable(&cellTable);
        kanbans.SetRAMTable(&kanbanTable);
        cellSource.SetDataSet(&cells);
        kanbans.SetMasterSource(&cellSource);
        kanbans.SetMasterField(L"CELL");
        kanbans.SetDetailField(L"CELL");
    }

    TNXRAMTable cellTable{nullptr};
    TNXRAMTable kanbanTable{nullptr};
    TNXMemoryDataset cells{nullptr};
    TNXMemoryDataset kanbans{nullptr};
    // Declared last, the source is destroyed first, before the datasets it links.
    TDataSource cellSource{nullptr};
};

TEST_F(MasterDetail, TheDetailFollowsTheMastersRecord)
{
    cells.Open();
    kanbans.Open();
    // The master on C1 limits the detail to K11 and K12. C3 has no kanbans, so the detail is empty
    // there.
    EXPECT_EQ(Column(kanbans, L"KANBANID"), Texts({L"K11", L"K12"}));
    cells.Next();
    EXPECT_EQ(Column(kanbans, L"KANBANID"), Texts({L"K21"}));
    cells.Next();
    EXPECT_TRUE(kanbans.IsEmpty());
    cells.First();
    EXPECT_EQ(kanbans.RecordCount(), 2);

    // An inactive master holds the detail to no record of its own.
    cells.Close();
    EXPECT_TRUE(kanbans.Active());
    EXPECT_EQ(Column(kanbans, L"KANBANID"), Texts({L"K11", L"K21", L"K12"}));
    cells.Open();
    EXPECT_EQ(Column(kanbans, L"KANBANID"), Texts({L"K11", L"K12"}));
}

TEST_F(MasterDetail, AMasterLinkedBackIsRefused)
{
    TDataSource kanbanSource(nullptr);
    kanbanSource.SetDataSet(&kanbans);
    // cells already feeds kanbans through cellSource, so making cells read from kanbans would
    // close a loop. The setter throws and leaves MasterSource unset.
    EXPECT_EQ(ErrorOf([&] { cells.SetMasterSource(&kanbanSource); }), DBText::CircularDataLink);
    EXPECT_EQ(cells.MasterSource(), nullptr);
    // A dataset cannot read from a source that shows that same dataset.
    EXPECT_EQ(ErrorOf([&] { kanbans.SetMasterSource(&kanbanSource); }), DBText::CircularDataLink);
    // A source may not show a dataset that reads from it.
    TDataSource loose(nullptr);
    cells.SetMasterSource(&loose);
    // cells reads from loose and kanbans reads from cells, so loose showing kanbans would close
    // the loop kanbans, cells, loose.
    EXPECT_EQ(ErrorOf([&] { loose.SetDataSet(&kanbans); }), DBText::CircularDataLink);
    EXPECT_EQ(loose.DataSet(), nullptr);
    cells.SetMasterSource(nullptr);
    kanbans.SetMasterSource(nullptr);
    // Dropping the master source also clears the master field.
    EXPECT_EQ(kanbans.MasterField(), L"");
}

TEST_F(MasterDetail, ALinkHearsTheDatasetWhileTheSourceIsEnabled)
{
    TFieldDataLink link;
    int changes = 0;
    int activations = 0;
    link.OnDataChange = [&](TObject*) { ++changes; };
    link.OnActiveChange = [&](TObject*) { ++activations; };
    link.SetFieldName(L"CELL");
    link.SetDataSource(&cellSource);
    // The link asks for three buffered rows before the dataset opens. On opening, the dataset
    // takes that count and the link sees all three cells.
    link.SetBufferCount(3);
    cells.Open();
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(link.Field(), cells.FieldByName(L"CELL"));
    EXPECT_EQ(cells.BufferCount(), 3);
    EXPECT_EQ(link.RecordCount(), 3);
    EXPECT_EQ(activations, 1);
    // The count is reset so that only the Next below is counted: one move gives one change, and
    // the active record index becomes 1.
    changes = 0;
    cells.Next();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(link.ActiveRecord(), 1);
    // A disabled source makes the link inactive, and moves no longer reach it.
    cellSource.SetEnabled(false);
    EXPECT_FALSE(link.Active());
    cells.Next();
    EXPECT_EQ(changes, 1);
    cellSource.SetEnabled(true);
    // Closing the dataset deactivates the link and drops its field.
    cells.Close();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.Field(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Filtering

TEST(MemoryDatasetFilter, OnFilterRecord)
{
    TNXRAMTable table(nullptr);
    AddKanbanFields(table);
    Insert(table, {L"K1", 1, 10});
    // K2's sequence is null, while K3's is 0.
    Insert(table, {L"K2", Cell::Null(), 20});
    Insert(table, {L"K3", 0, 30});
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(&table);
    dataset.Open();
    ASSERT_EQ(dataset.RecordCount(), 3);

    // A null sequence reads as null inside the handler, not as 0.
    dataset.SetOnFilterRecord([](TDataSet* prmDataSet, bool& prmAccept)
                              { prmAccept = !prmDataSet->FieldByName(L"SEQNO")->IsNull(); });
    EXPECT_EQ(Column(dataset, L"KANBANID"), Texts({L"K1", L"K3"}));
    dataset.Close();
    // The filter holds through a close and a reopen.
    dataset.Open();
    EXPECT_EQ(dataset.RecordCount(), 2);

    // An exception in the handler goes to the application's handler; the record keeps the
    // answer given so far and filtering goes on.
    std::vector<String> reported;
    // The handler is called while the filter's exception is being handled, which the bare throw
    // needs; with no active exception it would end the program.
    SetDataSetExceptionHandler(
        [&](TDataSet*)
        {
            try
            {
                throw;
            }
            catch (const Exception& prmError)
            {
                reported.push_back(prmError.Message());
            }
        });
    // Clearing the filter handler shows all three rows again.
    dataset.SetOnFilterRecord(nullptr);
    EXPECT_EQ(dataset.RecordCount(), 3);
    // 10 is refused. 20 is accepted before the throw, so it stays in, and 30 is accepted. Setting
    // the handler runs the filter, so the report already exists when the application's handler is
    // cleared.
    dataset.SetOnFilterRecord(
        [](TDataSet* prmDataSet, bool& prmAccept)
        {
            const int qty = prmDataSet->FieldByName(L"QTY")->AsInteger();
            prmAccept = qty != 10;
            if (qty == 20)
            {
                throw Exception(L"bad row");
            }
        });
    SetDataSetExceptionHandler(nullptr);
    // Exactly one report, for the row with 20.
    EXPECT_EQ(reported, Texts({L"bad row"}));
    EXPECT_EQ(Column(dataset, L"QTY"), Texts({L"20", L"30"}));
}

TEST(MemoryDatasetLifecycle, ATableFreedFirstClosesTheDataset)
{
    auto table = std::make_unique<TNXRAMTable>(nullptr);
    AddKanbanFields(*table);
    Insert(*table, {L"K1", 1, 10});
    TNXMemoryDataset dataset(nullptr);
    dataset.SetRAMTable(table.get());
    dataset.Open();
    // The table cannot be detached from an open dataset.
    EXPECT_EQ(ErrorOf([&] { dataset.SetRAMTable(nullptr); }), DBText::DataSetOpen);
    // Freeing the table closes the dataset and clears its RAMTable.
    table.reset();
    EXPECT_FALSE(dataset.Active());
    EXPECT_EQ(dataset.RAMTable(), nullptr);
}
