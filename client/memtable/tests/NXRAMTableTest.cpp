// The in-memory table: layout, definition rules, inserting and deleting with the cursors told,
// the index sort.
#include "NXRAMFixture.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/NXRAMSort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace nxram_test;
using System::Variant;

namespace
{
// Size is given only for text fields in these tests and defaults to 0.
struct FieldSpec
{
    const wchar_t* Name;
    TNXRAMFieldType Type;
    int Size = 0;
};

// Fields are added in list order, and that order fixes their offsets in the record.
void Define(TNXRAMTable& prmTable, const std::vector<FieldSpec>& prmFields)
{
    for (const FieldSpec& field : prmFields)
    {
        prmTable.FieldDefs()->Add(field.Name, field.Type, field.Size);
    }
}

// The quoted name is the one the fixture gives the table with SetName, and \r separates the lines
// of the message.
const wchar_t* const FieldDefsRefused =
    L"TNXRAMTable:\rNo modifications to field definitions are allowed:\r 'Kanbans' is not empty.";
const wchar_t* const IndexDefsRefused =
    L"TNXRAMTable:\rNo modifications to index definitions are allowed:\r 'Kanbans' is not empty.";

// A cursor that writes down what the table tells it, and whether the deleted record was still
// reachable at that moment.
std::vector<String>* gLog = nullptr;

// Logs each add and delete notice to gLog under its Tag. For a delete it also logs whether the
// record still sat in the record list, the base index or any user index, and whether this cursor
// did the deleting. After the base class has handled the delete, it logs the record the cursor
// then shows.
class TRecordingCursor : public TNXRAMCursor
{
public:
    using TNXRAMCursor::TNXRAMCursor;

    // Passed to OpenCursor so the table builds this class; the static_cast in OpenRecording
    // depends on it.
    static TNXRAMCursor* Make(TNXRAMTable* prmTable, const TNXRAMCursorDesc& prmDesc,
                              TNXRAMIndexDef* prmIndexDef)
    {
        return new TRecordingCursor(prmTable, prmDesc, prmIndexDef);
    }

    String Tag;

    void RecordAdded(TNXRecordPtr prmRecord) override
    {
        gLog->push_back(Tag + L" added " + std::to_wstring(TNXRAMTable::RecordId(prmRecord)));
        TNXRAMCursor::RecordAdded(prmRecord);
    }
    void RecordDeleted(TNXRAMCursor* prmCursor, TNXRecordPtr prmRecord) override
    {
        TNXRAMTable& table = *Table();
        // Checked before the base class moves the cursor, so the log shows the lists as they stood
        // when the notice came.
        bool listed =
            table.RecordList().IndexOf(prmRecord) >= 0 || table.BaseIndex().List().IndexOf(prmRecord) >= 0;
        for (int i = 0; i < table.IndexDefs()->Count(); ++i)
        {
            listed = listed || table.IndexDefs()->Items(i)->UserIndex().List().IndexOf(prmRecord) >= 0;
        }
        gLog->push_back(Tag + L" deleted " + std::to_wstring(TNXRAMTable::RecordId(prmRecord)) +
                        (listed ? L" listed" : L" unlisted") + (prmCursor == this ? L" mine" : L""));
        TNXRAMCursor::RecordDeleted(prmCursor, prmRecord);
        gLog->push_back(Tag + L" shows " + std::to_wstring(CurrentRecordId()));
    }
};

class TableTest : public ::testing::Test
{
protected:
    // The name appears in the refusal messages the tests expect.
    TableTest() { table_.SetName(L"Kanbans"); }
    // gLog points at this test's log only between SetUp and TearDown.
    void SetUp() override { gLog = &log_; }
    void TearDown() override { gLog = nullptr; }

    TRecordingCursor* OpenRecording(const wchar_t* prmTag, TNXRAMCursorDesc prmDesc = {})
    {
        TNXRAMCursor* cursor = nullptr;
        table_.OpenCursor(&TRecordingCursor::Make, prmDesc, cursor);
        auto* recording = static_cast<TRecordingCursor*>(cursor);
        recording->Tag = prmTag;
        return recording;
    }

    TNXRAMTable table_{nullptr};
    std::vector<String> log_;
};
} // namespace

// Every record starts with 5 bytes, and each field then takes one flag byte followed by its data;
// text takes exactly its size, with no terminator. In the second case A has its flag at 5 and data
// at 6..9, B has its flag at 10 and 20 bytes from 11, and C has its flag at 31 and 8 bytes from
// 32, giving 40. In the last case Smallint takes 5..7, Duration 8..12 and Currency 13..21, giving
// 22.
TEST(NXRAMLayout, RecordSizeAndOffsets)
{
    struct Case
    {
        std::vector<FieldSpec> Fields;
        int RecordSize;
        std::vector<int> FlagOffsets;
    };
    const Case cases[] = {
        {{}, 5, {}},
        {{{L"A", nxrftInteger}, {L"B", nxrftString, 20}, {L"C", nxrftFloat}}, 40, {5, 10, 31}},
        {{{L"A", nxrftBoolean}, {L"B", nxrftWord}, {L"C", nxrftDateTime}, {L"D", nxrftString, 1}},
         21,
         {5, 7, 10, 19}},
        {{{L"A", nxrftSmallint}, {L"B", nxrftDuration}, {L"C", nxrftCurrency}}, 22, {5, 8, 13}},
    };
    for (const Case& c : cases)
    {
        TNXRAMTable table(nullptr);
        Define(table, c.Fields);
        EXPECT_EQ(table.RecordSize(), c.RecordSize);
        for (std::size_t i = 0; i < c.FlagOffsets.size(); ++i)
        {
            EXPECT_EQ(table.FlagOffset(*table.FieldDefs()->Items(static_cast<int>(i))), c.FlagOffsets[i]);
            // The data starts one byte after the flag.
            EXPECT_EQ(table.DataOffset(*table.FieldDefs()->Items(static_cast<int>(i))), c.FlagOffsets[i] + 1);
        }
    }
}

TEST_F(TableTest, TypeGivesTheByteSize)
{
    // The byte size each type should give; a text field has 0 until a size is set.
    const std::pair<TNXRAMFieldType, int> cases[] = {
        {nxrftBoolean, 1}, {nxrftCurrency, 8}, {nxrftDateTime, 8}, {nxrftDuration, 4}, {nxrftFloat, 8},
        {nxrftInteger, 4}, {nxrftSmallint, 2}, {nxrftString, 0},   {nxrftWord, 2},
    };
    // A new field starts as a Boolean of one byte.
    TNXRAMFieldDef* field = table_.FieldDefs()->Add();
    EXPECT_EQ(field->DataType(), nxrftBoolean);
    EXPECT_EQ(field->ByteSize(), 1);
    for (const auto& [type, size] : cases)
    {
        // Setting some other type first makes each following SetDataType a change from a different
        // type to the one under test.
        field->SetDataType(nxrftWord == type ? nxrftInteger : nxrftWord);
        field->SetDataType(type);
        EXPECT_EQ(field->ByteSize(), size) << type;
    }
    field->SetDataType(nxrftString);
    field->SetByteSize(30);
    EXPECT_EQ(field->ByteSize(), 30);
    field->SetDataType(nxrftInteger);
    // Only text fields take an explicit size.
    EXPECT_EQ(ErrorOf([&] { field->SetByteSize(8); }),
              L"Can't change the ByteSize of fields other than nxrftString.");
    // An unknown type is refused, and the field keeps Integer with 4 bytes.
    EXPECT_EQ(ErrorOf([&] { field->SetDataType(static_cast<TNXRAMFieldType>(9)); }),
              L"You chose an invalid field type.");
    EXPECT_EQ(field->DataType(), nxrftInteger);
    EXPECT_EQ(field->ByteSize(), 4);
    // An unnamed field displays its class name.
    EXPECT_EQ(field->DisplayName(), L"TNXRAMFieldDef");

    // While the form file streams the definitions in, type and size are taken as they come.
    table_.BeginLoading();
    // While loading, a type change keeps the previous size, here 4 from Integer, and any type
    // accepts an explicit size, here 12 for Smallint.
    field->SetDataType(nxrftString);
    EXPECT_EQ(field->ByteSize(), 4);
    field->SetDataType(nxrftSmallint);
    field->SetByteSize(12);
    EXPECT_EQ(field->ByteSize(), 12);
    table_.EndLoading();
}

TEST_F(TableTest, DefinitionsCannotChangeWhileTheTableHoldsRecords)
{
    Define(table_, {{L"KANBANID", nxrftString, 10}, {L"SEQNO", nxrftInteger}});
    Insert(table_, {L"K1", 1});
    TNXRAMFieldDefs others(nullptr);
    others.Add(L"X", nxrftFloat);
    TNXRAMIndexDefs noIndexes(nullptr);
    // Each change is tried while the table holds one record and must be refused with the message
    // naming the table.
    const std::pair<std::function<void()>, const wchar_t*> changes[] = {
        {[&] { table_.FieldDefs()->Add(); }, FieldDefsRefused},
        {[&] { table_.FieldDefs()->Delete(1); }, FieldDefsRefused},
        {[&] { table_.FieldDefs()->Items(1)->SetDataType(nxrftFloat); }, FieldDefsRefused},
        {[&] { table_.FieldDefs()->Items(0)->SetByteSize(20); }, FieldDefsRefused},
        {[&] { table_.SetFieldDefs(others); }, FieldDefsRefused},
        {[&] { table_.SetIndexDefs(noIndexes); }, IndexDefsRefused},
    };
    for (const auto& [change, message] : changes)
    {
        EXPECT_EQ(ErrorOf(change), message);
    }
    // The refusals changed nothing: two fields and a record size of 5 + 11 + 5, that is the
    // header, a flag plus 10 text bytes, and a flag plus 4 integer bytes.
    EXPECT_EQ(table_.FieldDefs()->Count(), 2);
    EXPECT_EQ(table_.RecordSize(), 5 + 11 + 5);
    EXPECT_THROW(table_.FieldDefs()->Add(), ERTENoFieldDefChangesAllowed);

    // After emptying, the same changes all run in order. Add makes three fields and Delete(1)
    // drops SEQNO. Items(1) is then the new field, which becomes Float, and Items(0) grows to 20
    // bytes. Finally SetFieldDefs replaces all of them with X.
    table_.EmptyTable();
    for (const auto& [change, message] : changes)
    {
        EXPECT_EQ(ErrorOf(change), L"");
    }
    ASSERT_EQ(table_.FieldDefs()->Count(), 1);
    EXPECT_EQ(table_.FieldDefs()->Items(0)->Name(), L"X");
    EXPECT_EQ(table_.FieldDefs()->Items(0)->DataType(), nxrftFloat);
}

TEST_F(TableTest, IdsAreNeverReusedAndAFailedInsertOnlyUsesItsId)
{
    Define(table_, {{L"KANBANID", nxrftString, 4}, {L"SEQNO", nxrftInteger}});
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(Insert(table_, {L"K", i}), i);
    }
    // Emptying the table keeps the id counter, so the next insert gets 10.
    table_.EmptyTable();
    EXPECT_EQ(table_.RecordCount(), 0);
    EXPECT_EQ(Insert(table_, {L"K", 0}), 10);

    TRecordingCursor* cursor = OpenRecording(L"a");
    std::int32_t id = -1;
    auto shortRow = MakeRow(table_, {L"K", 1});
    // A row claiming fewer fields than are defined is refused, but id 11 is used up anyway.
    shortRow->FieldCount = 1;
    EXPECT_EQ(ErrorOf([&] { table_.InsertRecord(*shortRow, -1, true, id, -1); }),
              L"DEVELOPPER NOTE: Mismatch between ARecordStruct.FieldCount and FFieldDefs.Count.");
    EXPECT_EQ(id, 11);
    auto wrongType = MakeRow(table_, {L"K", 1});
    wrongType->FieldArray[1].FieldType = nxrftWord;
    EXPECT_EQ(ErrorOf([&] { table_.InsertRecord(*wrongType, -1, true, id, -1); }),
              L"DEVELOPPER NOTE: Mismatch between ARecordStruct.FieldArrayPtr^[ VI ].FieldType and "
              L"FFieldDefs[ VI ].DataType.");
    // Each refused insert used up one id and added no record, and the cursor heard of neither.
    EXPECT_EQ(id, 12);
    EXPECT_EQ(table_.RecordCount(), 1);
    EXPECT_EQ(Ids(table_.RecordList()), (std::vector<std::int32_t>{10}));
    EXPECT_TRUE(log_.empty());
    // The next good insert gets 13 and is reported to the open cursor.
    EXPECT_EQ(Insert(table_, {L"K", 2}), 13);
    EXPECT_EQ(log_, (std::vector<String>{L"a added 13"}));
    EXPECT_EQ(cursor->RecordCount(), 2);
}

TEST_F(TableTest, ATextOfExactlyItsSizeHasNoTerminator)
{
    Define(table_, {{L"KANBANID", nxrftString, 4}, {L"SEQNO", nxrftInteger}});
    Insert(table_, {L"ABCD", 7});
    Insert(table_, {L"\u00c4\u00c4\u00c4", 8}); // 6 bytes: only two characters fit
    const TNXRAMFieldDef& text = *table_.FieldDefs()->Items(0);
    TNXRecordPtr record = table_.RecordList().Items(0);
    // The 4 text bytes fill the field with no terminator.
    EXPECT_EQ(std::memcmp(record + table_.DataOffset(text), "ABCD", 4), 0);
    EXPECT_EQ(record[table_.FlagOffset(*table_.FieldDefs()->Items(1))], 1); // the next field follows at once

    TNXRAMCursor* cursor = Open(table_);
    std::uint8_t buffer[4];
    bool isNull = true;
    int size = 4;
    const String expected[] = {L"ABCD", L"\u00c4\u00c4"};
    for (const String& text : expected)
    {
        ASSERT_EQ(cursor->Next(), 0);
        // A 4-byte buffer receives the whole text, which is read back bounded by 4 bytes.
        cursor->GetField(0, buffer, isNull, size);
        EXPECT_FALSE(isNull);
        EXPECT_EQ(GetBoundedText(buffer, 4), text);
    }
    size = 3;
    // A buffer smaller than the field is refused, and size is set to the 4 bytes the field needs.
    EXPECT_EQ(ErrorOf([&] { cursor->GetField(0, buffer, isNull, size); }), L"Field buffer too small!");
    EXPECT_EQ(size, 4);
}

TEST_F(TableTest, InsertAppendDeleteAndEmptyTellTheCursorsInOrder)
{
    Define(table_, {{L"KANBANID", nxrftString, 4}, {L"SEQNO", nxrftInteger}});
    TRecordingCursor* first = OpenRecording(L"a");
    TRecordingCursor* second = OpenRecording(L"b");
    std::int32_t id = -1;
    // The first two inserts return 0 and 1. The third, with 1 as its last argument, returns -1 and
    // lands at place 1 of the record list, while the base index keeps id order 0, 1, 2.
    EXPECT_EQ(table_.InsertRecord(*MakeRow(table_, {L"K0", 0}), -1, true, id, -1), 0);
    EXPECT_EQ(table_.InsertRecord(*MakeRow(table_, {L"K1", 1}), -1, false, id, -1), 1);
    EXPECT_EQ(table_.InsertRecord(*MakeRow(table_, {L"K2", 2}), -1, false, id, 1), -1);
    EXPECT_EQ(Ids(table_.RecordList()), (std::vector<std::int32_t>{0, 2, 1}));
    EXPECT_EQ(Ids(table_.BaseIndex().List()), (std::vector<std::int32_t>{0, 1, 2}));
    // A blank append returns 3, gets id 3 and holds a null text.
    EXPECT_EQ(table_.AppendBlankRecord(-1, id), 3);
    EXPECT_EQ(id, 3);
    EXPECT_TRUE(!table_.HasValue(table_.RecordList().Items(3), *table_.FieldDefs()->Items(0)));
    // Each add notice goes to the cursors in the order they were opened.
    EXPECT_EQ(log_, (std::vector<String>{L"a added 0", L"b added 0", L"a added 1", L"b added 1", L"a added 2",
                                         L"b added 2", L"a added 3", L"b added 3"}));
    log_.clear();

    // Deleting record 2 where both cursors stand: it is out of every list before they hear of it,
    // so the second cursor already shows the next record.
    first->Locate(2);
    second->Locate(2);
    // The deleting cursor hears first, marked mine, and both cursors then show record 1, the next
    // in the list.
    first->Delete();
    EXPECT_EQ(log_, (std::vector<String>{L"a deleted 2 unlisted mine", L"a shows 1", L"b deleted 2 unlisted",
                                         L"b shows 1"}));
    EXPECT_EQ(Ids(table_.RecordList()), (std::vector<std::int32_t>{0, 1, 3}));
    EXPECT_EQ(first->CurrentRecordId(), 1);
    log_.clear();

    // With a null record, DeleteRecord removes nothing and tells no cursor.
    table_.DeleteRecord(first, nullptr);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(table_.RecordCount(), 3);

    // EmptyTable leaves every cursor on no record but keeps them open.
    table_.EmptyTable();
    EXPECT_EQ(first->Position(), -1);
    EXPECT_EQ(first->CurrentRecord(), nullptr);
    EXPECT_EQ(table_.CursorCount(), 2);

    TNXRAMTable other(nullptr);
    TNXRAMCursor* foreign = Open(other);
    TNXRAMCursor* stray = foreign;
    // Closing a cursor of another table nulls the caller's pointer, but that table still counts
    // its cursor.
    table_.CloseCursor(stray);
    EXPECT_EQ(stray, nullptr);
    EXPECT_EQ(other.CursorCount(), 1);
    TNXRAMCursor* mine = second;
    // Closing one of this table's own cursors removes it and nulls the pointer.
    table_.CloseCursor(mine);
    EXPECT_EQ(mine, nullptr);
    EXPECT_EQ(table_.CursorCount(), 1);
}

TEST_F(TableTest, IndexDefinitionsAndTheirLookups)
{
    Define(table_, {{L"KanbanId", nxrftString, 4}, {L"SEQNO", nxrftInteger}});
    Insert(table_, {L"b", 3});
    Insert(table_, {L"a", Cell::Null()});
    Insert(table_, {L"c", 1});
    // An index defined after the records holds all of them, sorted (nulls last).
    TNXRAMIndexDef* bySeqNo = table_.IndexDefs()->Add(L"SEQNO");
    // SEQNO keys 3, null, 1 give 2, 0, 1.
    EXPECT_EQ(Ids(bySeqNo->UserIndex().List()), (std::vector<std::int32_t>{2, 0, 1}));
    std::int32_t id = -1;
    // The new d/2 joins the index between keys 1 and 3; the blank append adds a null key at the
    // end.
    EXPECT_EQ(table_.InsertRecord(*MakeRow(table_, {L"d", 2}), 0, true, id, -1), 3); // before the sort
    EXPECT_EQ(Ids(bySeqNo->UserIndex().List()), (std::vector<std::int32_t>{2, 3, 0, 1}));
    EXPECT_EQ(table_.AppendBlankRecord(0, id), 4);
    EXPECT_EQ(Ids(bySeqNo->UserIndex().List()), (std::vector<std::int32_t>{2, 3, 0, 1, 4}));

    // Index field names must match case exactly: kanbanid is refused though the field is KanbanId,
    // and no index is added.
    EXPECT_EQ(ErrorOf([&] { table_.IndexDefs()->Add(L"kanbanid"); }),
              L"TNXRAMIndexDef:\rCannot create an index on this field: field does not exist.");
    EXPECT_EQ(table_.IndexDefs()->Count(), 1);
    // Field lookup by name ignores case, while index lookup by name does not. IndexOnField maps a
    // field's place to its index number, or -1 when there is none.
    EXPECT_EQ(table_.FieldIndex(L"KANBANID"), 0);
    EXPECT_EQ(table_.FieldIndex(L"nosuch"), -1);
    EXPECT_EQ(table_.IndexNumber(L"SEQNO"), 0);
    EXPECT_EQ(table_.IndexNumber(L"seqno"), -1);
    EXPECT_EQ(table_.IndexOnField(1), 0);
    EXPECT_EQ(table_.IndexOnField(0), -1);
    EXPECT_EQ(bySeqNo->DisplayName(), L"SEQNO");

    TNXRAMCursorDesc desc;
    desc.IndexNumber = 1;
    // An index number beyond the definitions makes the table refuse the cursor.
    EXPECT_EQ(ErrorOf([&] { Open(table_, desc); }),
              L"TNXRAMTable:\rCannot create the cursor: index does not exist.");
    desc.IndexNumber = 0;
    TNXRAMCursor* cursor = Open(table_, desc);
    EXPECT_TRUE(cursor->IndexExists(L"SEQNO"));
    EXPECT_FALSE(cursor->IndexExists(L"KanbanId"));
    EXPECT_EQ(Walk(*cursor), (std::vector<std::int32_t>{2, 3, 0, 1, 4}));
    // Removing the definition leaves the cursor on the table's record list.
    table_.IndexDefs()->Delete(0);
    EXPECT_EQ(cursor->Index(), nullptr);
    // The cursor now walks the record list in insert order.
    EXPECT_EQ(Walk(*cursor), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
}

TEST(NXRAMSort, KeyComparisonPerType)
{
    struct Case
    {
        TNXRAMFieldType Type;
        Cell Left;
        Cell Right;
        int Sign;
    };
    // Each pair is stored in a 3-byte key field, and only the sign of the compare is checked. Word
    // 65535 ranks above 1, the Integer extremes compare without overflow, and nulls sort after any
    // value. Text ignores case and stops at 3 bytes, so kanban and KANBAN are equal, as are abc
    // and ABCD. ä takes two bytes and matches Ä, and b then beats A; Z sorts before ä.
    const Case cases[] = {
        {nxrftWord, 65535, 1, 1},
        {nxrftSmallint, -1, 1, -1},
        {nxrftBoolean, 0, 1, -1},
        {nxrftInteger, -2147483647 - 1, 2147483647, -1},
        {nxrftDuration, 7200, -5, 1},
        {nxrftFloat, -1e300, 1e300, -1},
        {nxrftCurrency, 0.02, 0.01, 1},
        {nxrftDateTime, 45000.25, 45000.5, -1},
        {nxrftString, L"kanban", L"KANBAN", 0},
        {nxrftString, L"abc", L"ABCD", 0}, // equal within the field's 3 bytes
        {nxrftString, L"\u00e4b", L"\u00c4A", 1},
        {nxrftString, L"Z", L"\u00e4", -1},
        {nxrftInteger, Cell::Null(), -5, 1},
        {nxrftString, L"a", Cell::Null(), -1},
        {nxrftFloat, Cell::Null(), Cell::Null(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.Type));
        TNXRAMTable table(nullptr);
        // The text field is followed by a field that differs, so reading past the key would show.
        table.FieldDefs()->Add(L"KEY", c.Type, 3);
        table.FieldDefs()->Add(L"TAIL", nxrftInteger);
        Insert(table, {c.Left, 1});
        Insert(table, {c.Right, 2});
        const TNXRAMFieldDef& key = *table.FieldDefs()->Items(0);
        // The compare is built from the key's data offset, flag offset, byte size and type.
        const TNXRAMRecordCompare compare =
            NXRAMKeyCompare({table.DataOffset(key), table.FlagOffset(key), key.ByteSize(), key.DataType()});
        const int result = compare(table.RecordList().Items(0), table.RecordList().Items(1));
        EXPECT_EQ((result > 0) - (result < 0), c.Sign);
    }
    EXPECT_EQ(ErrorOf(
                  [] {
                      // An unknown type is refused when the compare is built, before any record is
                      // read.
                      NXRAMKeyCompare({0, -1, 4, static_cast<TNXRAMFieldType>(9)});
                  }),
              L"Cannot sort on a field of this type.");
}

TEST(NXRAMSort, IndexSortOrdersManyRecordsWithNullsLast)
{
    TNXRAMTable table(nullptr);
    table.FieldDefs()->Add(L"N", nxrftSmallint);
    std::mt19937 random(7);
    std::vector<int> values;
    for (int i = 0; i < 300; ++i)
    {
        // Values lie in -25..24. Every 17th row, 18 of the 300, is stored as null instead, so 282
        // values are kept for the check.
        const int value = static_cast<int>(random() % 50) - 25;
        if (i % 17 == 0)
        {
            Insert(table, {Cell::Null()});
            continue;
        }
        values.push_back(value);
        Insert(table, {value});
    }
    TNXRAMIndexDef* index = table.IndexDefs()->Add(L"N");
    // The index must give the kept values in ascending order, followed by all the nulls.
    std::sort(values.begin(), values.end());
    const TNXRAMFieldDef& field = *table.FieldDefs()->Items(0);
    const TNXList& list = index->UserIndex().List();
    ASSERT_EQ(list.Count(), 300);
    for (int i = 0; i < list.Count(); ++i)
    {
        TNXRecordPtr record = list.Items(i);
        if (i < static_cast<int>(values.size()))
        {
            std::int16_t value = 0;
            table.CopyDataOut(record, field, &value);
            EXPECT_EQ(value, values[static_cast<std::size_t>(i)]);
        }
        else
        {
            EXPECT_FALSE(table.HasValue(record, field));
        }
    }

    // A type the table cannot sort is refused when the index sorts.
    TNXRAMTable odd(nullptr);
    // Loading lets the unknown type through; the refusal comes only when the new index sorts.
    odd.BeginLoading();
    odd.FieldDefs()->Add(L"ODD", nxrftInteger)->SetDataType(static_cast<TNXRAMFieldType>(9));
    odd.EndLoading();
    EXPECT_EQ(ErrorOf([&] { odd.IndexDefs()->Add(L"ODD"); }), L"Cannot sort on a field of this type.");
}
