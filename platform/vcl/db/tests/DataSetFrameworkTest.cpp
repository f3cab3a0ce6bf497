// The dataset framework over the array dataset: states, the buffer ring, bookmarks, events,
// calculated fields and nested DisableControls.
#include "ArrayDataSet.h"

#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TField.h"
#include "vcl/db/TIntegerField.h"
#include "vcl/db/TStringField.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using System::Variant;

// Builds the dataset every test here uses, named "Orders" with an integer ID and a ten-character
// NAME, before it is opened. Row i gets ID i*10 and NAME "Row"+i, so with three rows the IDs are
// 0, 10 and 20. The name "Orders" is the prefix of every framework error message the tests expect.
std::unique_ptr<TArrayDataSet> MakeDataSet(int prmRows)
{
    auto dataSet = std::make_unique<TArrayDataSet>(
        std::vector<TArrayDataSet::Column>{{L"ID", ftInteger}, {L"NAME", ftString, 10}});
    dataSet->SetName(L"Orders");
    for (int i = 0; i < prmRows; ++i)
    {
        dataSet->AddRow({Variant(i * 10), Variant(L"Row" + std::to_wstring(i))});
    }
    return dataSet;
}

// Runs the action and returns the message of any Exception it raises, or an empty string when it
// raises nothing. An expected empty error therefore means the operation went through. Exceptions
// not derived from Exception pass on unchanged.
String ErrorOf(const std::function<void()>& prmAction)
{
    try
    {
        prmAction();
    }
    catch (const Exception& prmError)
    {
        return prmError.Message();
    }
    return String();
}

// Reads ID through its field, so the result comes from the active record buffer rather than from
// the array behind it.
int CurrentId(TArrayDataSet& prmDataSet)
{
    return prmDataSet.FieldByName(L"ID")->AsInteger();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// States

enum class Start
{
    // Each start is reached before the operation under test. BrowseEmpty opens over no rows, and
    // ReadOnly opens in browse with the dataset's ReadOnly flag set.
    Inactive,
    Browse,
    BrowseEmpty,
    Edit,
    Insert,
    ReadOnly
};

enum class Op
{
    Edit,
    Insert,
    Post,
    Cancel,
    Delete
};

// One operation tried from one starting state. Error is the whole expected message, and an empty
// text means no exception.
struct StateCase
{
    Start From;
    Op Operation;
    TDataSetState State; // after the operation
    int Rows;            // rows in the array afterwards
    const wchar_t* Error;
};

TEST(DataSetStates, EachOperationFromEachState)
{
    // Some rows are less obvious. Cancel on a closed dataset raises nothing. Edit on an empty
    // dataset ends in dsInsert. Delete during an insert discards the new record, leaving 3 rows.
    // Delete on an empty dataset raises its own message. The read-only start has no Post or Cancel
    // rows.
    const StateCase cases[] = {
        {Start::Inactive, Op::Edit, dsInactive, 3,
         L"Orders: Cannot perform this operation on a closed dataset"},
        {Start::Inactive, Op::Insert, dsInactive, 3,
         L"Orders: Cannot perform this operation on a closed dataset"},
        {Start::Inactive, Op::Post, dsInactive, 3, L"Orders: Dataset not in edit or insert mode"},
        {Start::Inactive, Op::Cancel, dsInactive, 3, L""},
        {Start::Inactive, Op::Delete, dsInactive, 3,
         L"Orders: Cannot perform this operation on a closed dataset"},
        {Start::Browse, Op::Edit, dsEdit, 3, L""},
        {Start::Browse, Op::Insert, dsInsert, 3, L""},
        {Start::Browse, Op::Post, dsBrowse, 3, L"Orders: Dataset not in edit or insert mode"},
        {Start::Browse, Op::Cancel, dsBrowse, 3, L""},
        {Start::Browse, Op::Delete, dsBrowse, 2, L""},
        {Start::BrowseEmpty, Op::Edit, dsInsert, 0, L""},
        {Start::BrowseEmpty, Op::Insert, dsInsert, 0, L""},
        {Start::BrowseEmpty, Op::Post, dsBrowse, 0, L"Orders: Dataset not in edit or insert mode"},
        {Start::BrowseEmpty, Op::Cancel, dsBrowse, 0, L""},
        {Start::BrowseEmpty, Op::Delete, dsBrowse, 0,
         L"Orders: Cannot perform this operation on an empty dataset"},
        {Start::Edit, Op::Edit, dsEdit, 3, L""},
        {Start::Edit, Op::Insert, dsInsert, 3, L""},
        {Start::Edit, Op::Post, dsBrowse, 3, L""},
        {Start::Edit, Op::Cancel, dsBrowse, 3, L""},
        {Start::Edit, Op::Delete, dsBrowse, 2, L""},
        {Start::Insert, Op::Edit, dsInsert, 3, L""},
        {Start::Insert, Op::Insert, dsInsert, 4, L""}, // the modified new record is posted first
        {Start::Insert, Op::Post, dsBrowse, 4, L""},
        {Start::Insert, Op::Cancel, dsBrowse, 3, L""},
        {Start::Insert, Op::Delete, dsBrowse, 3, L""},
        {Start::ReadOnly, Op::Edit, dsBrowse, 3, L"Orders: Cannot modify a read-only dataset"},
        {Start::ReadOnly, Op::Insert, dsBrowse, 3, L"Orders: Cannot modify a read-only dataset"},
        {Start::ReadOnly, Op::Delete, dsBrowse, 3, L"Orders: Cannot modify a read-only dataset"},
    };
    // Counts table rows so that SCOPED_TRACE names the failing entry by its index.
    int line = 0;
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(line++);
        // Every start has three rows except BrowseEmpty, which has none.
        auto dataSet = MakeDataSet(c.From == Start::BrowseEmpty ? 0 : 3);
        dataSet->ReadOnly = c.From == Start::ReadOnly;
        if (c.From != Start::Inactive)
        {
            dataSet->Open();
        }
        if (c.From == Start::Edit)
        {
            dataSet->Edit();
        }
        if (c.From == Start::Insert)
        {
            dataSet->Insert();
            // Writing ID makes the inserted record modified. A following Insert then posts it (4
            // rows), while Cancel or Delete drop it (3 rows).
            dataSet->FieldByName(L"ID")->SetAsInteger(99);
        }
        const String error = ErrorOf(
            [&]
            {
                switch (c.Operation)
                {
                case Op::Edit:
                    dataSet->Edit();
                    break;
                case Op::Insert:
                    dataSet->Insert();
                    break;
                case Op::Post:
                    dataSet->Post();
                    break;
                case Op::Cancel:
                    dataSet->Cancel();
                    break;
                case Op::Delete:
                    dataSet->Delete();
                    break;
                }
            });
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(dataSet->State(), c.State);
        // Rows() is the array itself, so its size shows whether a post or delete reached storage
        // and not just the buffers.
        EXPECT_EQ(dataSet->Rows().size(), static_cast<std::size_t>(c.Rows));
    }
}

// Open gives BeforeOpen, AfterOpen and AfterScroll. Insert gives BeforeInsert, BeforeScroll,
// OnNewRecord, AfterInsert and AfterScroll. Post and Close give only their own before/after pairs,
// with no scroll events.
TEST(DataSetStates, EventsComeInTheirOrder)
{
    auto dataSet = MakeDataSet(2);
    std::vector<String> log;
    // A factory that returns a handler appending the given name. The name is a string literal, so
    // capturing the pointer by value stays valid after the factory returns.
    auto record = [&log](const wchar_t* prmName)
    { return [&log, prmName](TDataSet*) { log.push_back(prmName); }; };
    dataSet->BeforeOpen = record(L"BeforeOpen");
    dataSet->AfterOpen = record(L"AfterOpen");
    dataSet->BeforeInsert = record(L"BeforeInsert");
    dataSet->AfterInsert = record(L"AfterInsert");
    // Setting NAME here makes the new record modified, so the Post that follows stores it and the
    // array grows to 3 rows.
    dataSet->OnNewRecord = [&log](TDataSet* prmDataSet)
    {
        log.push_back(L"OnNewRecord");
        prmDataSet->FieldByName(L"NAME")->SetAsString(L"new");
    };
    dataSet->BeforePost = record(L"BeforePost");
    dataSet->AfterPost = record(L"AfterPost");
    dataSet->BeforeScroll = record(L"BeforeScroll");
    dataSet->AfterScroll = record(L"AfterScroll");
    dataSet->BeforeClose = record(L"BeforeClose");
    dataSet->AfterClose = record(L"AfterClose");
    dataSet->Open();
    dataSet->Insert();
    dataSet->Post();
    dataSet->Close();
    const std::vector<String> expected{L"BeforeOpen",   L"AfterOpen",   L"AfterScroll", L"BeforeInsert",
                                       L"BeforeScroll", L"OnNewRecord", L"AfterInsert", L"AfterScroll",
                                       L"BeforePost",   L"AfterPost",   L"BeforeClose", L"AfterClose"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(dataSet->Rows().size(), 3u);
}

// Starting from IDs 0,10,20, Next reaches 10 and Insert puts 5 before it, giving 0,5,10,20. Append
// adds 99 at the end. InsertRecord, with 99 current, puts 1 before it. AppendRecord adds 100 last.
// The result is 0,5,10,20,1,99,100. InsertRecord and AppendRecord post at once and leave the new
// record current.
TEST(DataSetStates, InsertStandsBeforeTheCurrentRecordAndAppendAtTheEnd)
{
    auto dataSet = MakeDataSet(3);
    dataSet->Open();
    dataSet->Next();
    dataSet->Insert();
    dataSet->FieldByName(L"ID")->SetAsInteger(5);
    dataSet->Post();
    EXPECT_EQ(CurrentId(*dataSet), 5);
    dataSet->Append();
    dataSet->FieldByName(L"ID")->SetAsInteger(99);
    dataSet->Post();
    EXPECT_EQ(CurrentId(*dataSet), 99);
    dataSet->InsertRecord({Variant(1), Variant(L"one")});
    EXPECT_EQ(CurrentId(*dataSet), 1);
    EXPECT_EQ(dataSet->FieldByName(L"NAME")->AsString(), L"one");
    // Variant::Null() leaves NAME null in the stored row.
    dataSet->AppendRecord({Variant(100), Variant::Null()});
    EXPECT_TRUE(dataSet->FieldByName(L"NAME")->IsNull());
    std::vector<int> ids;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
    {
        ids.push_back(CurrentId(*dataSet));
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 5, 10, 20, 1, 99, 100}));
}

// Scrolling away from an edited, modified record posts it, so the first row keeps "changed".
// Scrolling away from an untouched insert cancels it, so the row count stays at 3.
TEST(DataSetStates, ScrollingPostsAModifiedRecordAndCancelsAnUntouchedOne)
{
    auto dataSet = MakeDataSet(3);
    dataSet->Open();
    dataSet->Edit();
    dataSet->FieldByName(L"NAME")->SetAsString(L"changed");
    EXPECT_TRUE(dataSet->Modified());
    dataSet->Next();
    EXPECT_EQ(dataSet->State(), dsBrowse);
    dataSet->Insert();
    dataSet->Next();
    dataSet->First();
    EXPECT_EQ(dataSet->FieldByName(L"NAME")->AsString(), L"changed");
    EXPECT_EQ(dataSet->Rows().size(), 3u);
}

// Three OnPostError outcomes in turn. Retry calls Post again and succeeds here. Abort raises
// EAbort and leaves the dataset in dsEdit. With no handler, the original "disk full" exception
// passes through. The final Cancel restores "x", the value the first post stored.
TEST(DataSetStates, ErrorEventsRetryOrAbort)
{
    auto dataSet = MakeDataSet(2);
    dataSet->Open();
    int calls = 0;
    dataSet->OnPostError = [&](TDataSet*, Exception& prmError, TDataAction& prmAction)
    {
        ++calls;
        EXPECT_EQ(prmError.Message(), L"disk full");
        // The failure must be cleared before asking for a retry. Otherwise the retried post raises
        // "disk full" again and calls this handler once more.
        dataSet->FailPost.clear();
        prmAction = daRetry;
    };
    dataSet->Edit();
    dataSet->FieldByName(L"NAME")->SetAsString(L"x");
    dataSet->FailPost = L"disk full";
    dataSet->Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dataSet->State(), dsBrowse);

    dataSet->OnPostError = [](TDataSet*, Exception&, TDataAction& prmAction) { prmAction = daAbort; };
    dataSet->Edit();
    dataSet->FieldByName(L"NAME")->SetAsString(L"y");
    dataSet->FailPost = L"disk full";
    EXPECT_THROW(dataSet->Post(), EAbort);
    EXPECT_EQ(dataSet->State(), dsEdit);

    dataSet->OnPostError = nullptr;
    EXPECT_EQ(ErrorOf([&] { dataSet->Post(); }), L"disk full");
    dataSet->Cancel();
    EXPECT_EQ(dataSet->FieldByName(L"NAME")->AsString(), L"x");
}

// SetActive(true) while loading is held until EndLoading opens the dataset. ReportFailure sends
// its caught exception to the handler installed with SetDataSetExceptionHandler instead of raising
// it.
TEST(DataSetStates, OpeningWaitsForLoadingAndReportsGoToTheApplication)
{
    auto dataSet = MakeDataSet(1);
    dataSet->BeginLoading();
    dataSet->SetActive(true);
    EXPECT_FALSE(dataSet->Active());
    dataSet->EndLoading();
    EXPECT_TRUE(dataSet->Active());

    String reported;
    SetDataSetExceptionHandler(
        [&reported](TDataSet* prmDataSet)
        {
            try
            {
                // Rethrows the exception being handled so its message can be read. This works
                // because ReportFailure calls the handler from inside its catch block.
                throw;
            }
            catch (const Exception& prmError)
            {
                reported = prmDataSet->Name() + L" " + prmError.Message();
            }
        });
    dataSet->ReportFailure(L"boom");
    // Removed before leaving, since the lambda refers to the local variable reported.
    SetDataSetExceptionHandler(nullptr);
    EXPECT_EQ(reported, L"Orders boom");
}

// ---------------------------------------------------------------------------------------------
// The buffer ring

struct RingStep
{
    // Window lists the row ids held in the record buffers, in order. Active is the index of the
    // active buffer in that list. The ids follow AddRow order here, so row id n has ID n*10.
    const char* Action;
    std::vector<std::int32_t> Window;
    int Active;
    bool Bof;
    bool Eof;
};

// Three buffers over five records. Next moves the active index until the window's end, then slides
// the window. Next on the last record only sets Eof. Going to a bookmark centres its record:
// {1,2,3} at 0 becomes {0,1,2} at 1. Shrinking to 2 keeps the active record and drops earlier
// buffers: {3,4} at 1. Growing to 4 fills backwards: {1,2,3,4} at 3.
TEST(DataSetBuffers, ThreeBuffersOverFiveRecords)
{
    auto dataSet = MakeDataSet(5);
    dataSet->SetBufferCount(3);
    dataSet->Open();
    const RingStep steps[] = {
        {"open", {0, 1, 2}, 0, true, false},        {"next", {0, 1, 2}, 1, false, false},
        {"next", {0, 1, 2}, 2, false, false},       {"next", {1, 2, 3}, 2, false, false},
        {"next", {2, 3, 4}, 2, false, false},       {"next", {2, 3, 4}, 2, false, true},
        {"prior", {2, 3, 4}, 1, false, false},      {"prior", {2, 3, 4}, 0, false, false},
        {"prior", {1, 2, 3}, 0, false, false},      {"resync", {1, 2, 3}, 0, false, false},
        {"center", {0, 1, 2}, 1, false, false},     {"last", {2, 3, 4}, 2, false, true},
        {"first", {0, 1, 2}, 0, true, false},       {"moveby4", {2, 3, 4}, 2, false, false},
        {"shrink2", {3, 4}, 1, false, false},       {"grow4", {1, 2, 3, 4}, 3, false, false},
        {"moveby-9", {0, 1, 2, 3}, 0, true, false},
    };
    for (const RingStep& step : steps)
    {
        SCOPED_TRACE(step.Action);
        const std::string action = step.Action;
        if (action == "next")
        {
            dataSet->Next();
        }
        else if (action == "prior")
        {
            dataSet->Prior();
        }
        else if (action == "resync")
        {
            dataSet->Resync(0);
        }
        else if (action == "center")
        {
            // Going to a bookmark puts its record in the middle of the window.
            dataSet->GotoBookmark(dataSet->GetBookmark());
        }
        else if (action == "last")
        {
            dataSet->Last();
        }
        else if (action == "first")
        {
            dataSet->First();
        }
        else if (action == "moveby4")
        {
            // MoveBy returns the number of records actually moved. Going from record 0 to record 4
            // takes all four steps, so Eof stays false.
            EXPECT_EQ(dataSet->MoveBy(4), 4);
        }
        else if (action == "shrink2")
        {
            dataSet->SetBufferCount(2);
        }
        else if (action == "grow4")
        {
            dataSet->SetBufferCount(4);
        }
        else if (action == "moveby-9")
        {
            // From record 4, only four steps back are possible, so -9 is cut to -4 and Bof is set.
            EXPECT_EQ(dataSet->MoveBy(-9), -4);
        }
        EXPECT_EQ(dataSet->Window(), step.Window);
        EXPECT_EQ(dataSet->ActiveRecord(), step.Active);
        EXPECT_EQ(dataSet->Bof(), step.Bof);
        EXPECT_EQ(dataSet->Eof(), step.Eof);
        // The field values come from the active buffer.
        EXPECT_EQ(CurrentId(*dataSet), step.Window[static_cast<std::size_t>(step.Active)] * 10);
    }
}

TEST(DataSetBuffers, ExactResyncOfAVanishedRecordFails)
{
    auto dataSet = MakeDataSet(3);
    dataSet->Open();
    dataSet->Next();
    const TBookmark second = dataSet->GetBookmark();
    // Removes row id 1 behind the dataset's back while its buffers still hold it.
    dataSet->Rows().erase(dataSet->Rows().begin() + 1);
    EXPECT_EQ(ErrorOf([&] { dataSet->GotoBookmark(second); }), L"Orders: Record not found");
    // A plain resync falls back to a neighbour.
    dataSet->Resync(0);
    // The fallback lands on the neighbour with ID 0.
    EXPECT_EQ(CurrentId(*dataSet), 0);
    dataSet->Rows().clear();
    // With the array emptied, a resync finds no record, leaving the dataset empty with both Bof
    // and Eof set.
    dataSet->Resync(0);
    EXPECT_TRUE(dataSet->IsEmpty());
    EXPECT_TRUE(dataSet->Eof() && dataSet->Bof());
}

// A bookmark is the 4-byte row id. MoveBy(3) from the first record reaches ID 30. Going back to it
// centres it in three buffers: {2,3,4} with active 1. RecNo counts from 1, so it is 4. After
// Delete removes that row, its bookmark is no longer valid.
TEST(DataSetBookmarks, RoundTripAndComparison)
{
    auto dataSet = MakeDataSet(5);
    dataSet->SetBufferCount(3);
    dataSet->Open();
    dataSet->MoveBy(3);
    const TBookmark third = dataSet->GetBookmark();
    ASSERT_EQ(third.size(), 4u);
    dataSet->First();
    const TBookmark first = dataSet->GetBookmark();
    dataSet->GotoBookmark(third);
    EXPECT_EQ(CurrentId(*dataSet), 30);
    EXPECT_EQ(dataSet->Window(), (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(dataSet->ActiveRecord(), 1);
    EXPECT_EQ(dataSet->RecNo(), 4);
    EXPECT_GT(dataSet->CompareBookmarks(third, first), 0);
    EXPECT_TRUE(dataSet->BookmarkValid(first));
    // No bookmark while inserting; going to none does nothing.
    dataSet->Insert();
    EXPECT_TRUE(dataSet->GetBookmark().empty());
    dataSet->Cancel();
    dataSet->GotoBookmark(TBookmark());
    EXPECT_EQ(CurrentId(*dataSet), 30);
    dataSet->Delete();
    EXPECT_FALSE(dataSet->BookmarkValid(third));
}

// ---------------------------------------------------------------------------------------------
// Fields: default and persistent, calculated

TEST(DataSetFields, DefaultFieldsComeAndGoWithOpening)
{
    // Without persistent fields, opening creates default fields from the columns and closing frees
    // them, so the count drops to 0. FieldNo counts from 1. FindField matches names regardless of
    // case.
    auto dataSet = MakeDataSet(1);
    dataSet->Open();
    EXPECT_TRUE(dataSet->DefaultFields());
    ASSERT_EQ(dataSet->FieldCount(), 2);
    EXPECT_TRUE(dataSet->Fields(1)->InheritsFrom(TStringField::StaticClassInfo()));
    EXPECT_EQ(dataSet->Fields(1)->FieldNo(), 2);
    EXPECT_EQ(ErrorOf([&] { dataSet->FieldByName(L"NOSUCH"); }), L"Orders: Field 'NOSUCH' not found");
    EXPECT_EQ(dataSet->FindField(L"name"), dataSet->Fields(1));
    dataSet->Close();
    EXPECT_EQ(dataSet->FieldCount(), 0);
}

// Persistent fields owned by another component stop default fields from being made, so NAME gets
// none. The calculated field has FieldNo -1. OnCalcFields runs in dsCalcFields for each fetched
// record, doubling IDs 0, 10 and 20 into 0, 20 and 40.
TEST(DataSetFields, PersistentAndCalculatedFields)
{
    TComponent form(nullptr);
    auto dataSet = MakeDataSet(3);
    auto* id = new TIntegerField(&form);
    id->SetFieldName(L"ID");
    id->SetDataSet(dataSet.get());
    auto* twice = new TIntegerField(&form);
    twice->SetFieldName(L"TWICE");
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(dataSet.get());
    int calculations = 0;
    dataSet->OnCalcFields = [&](TDataSet* prmDataSet)
    {
        ++calculations;
        EXPECT_EQ(prmDataSet->State(), dsCalcFields);
        if (!id->IsNull())
        {
            twice->SetAsInteger(id->AsInteger() * 2);
        }
    };
    dataSet->Open();
    EXPECT_FALSE(dataSet->DefaultFields());
    EXPECT_EQ(dataSet->FieldCount(), 2); // NAME has no field
    EXPECT_EQ(twice->FieldNo(), -1);
    std::vector<int> values;
    for (; !dataSet->Eof(); dataSet->Next())
    {
        values.push_back(twice->AsInteger());
    }
    EXPECT_EQ(values, (std::vector<int>{0, 20, 40}));
    EXPECT_GE(calculations, 3);
    // A change of a data field recalculates at once; outside editing nothing can be written.
    dataSet->Edit();
    // Writing a data field while editing reruns OnCalcFields at once: 7 gives 14. Cancel brings
    // back the row with ID 20, giving 40.
    id->SetAsInteger(7);
    EXPECT_EQ(twice->AsInteger(), 14);
    dataSet->Cancel();
    EXPECT_EQ(twice->AsInteger(), 40);
    EXPECT_EQ(ErrorOf([&] { twice->SetAsInteger(1); }), L"Orders: Dataset not in edit or insert mode");
    // A field cannot be detached while the dataset is open.
    EXPECT_EQ(ErrorOf([&] { id->SetDataSet(nullptr); }),
              L"Orders: Cannot perform this operation on an open dataset");
    dataSet->Close();
    // Closing keeps persistent fields, unlike default ones.
    EXPECT_EQ(dataSet->FieldCount(), 2);
    // A persistent field freed first leaves the dataset's list.
    delete twice;
    EXPECT_EQ(dataSet->FieldCount(), 1);
}

// Exists only so the test can see which class CreateFieldDef produced.
class TTaggedFieldDef : public TFieldDef
{
    VCL_CLASS(TTaggedFieldDef, TFieldDef)
    using TFieldDef::TFieldDef;
};

class TTaggedDataSet : public TArrayDataSet
{
public:
    using TArrayDataSet::TArrayDataSet;

protected:
    // The framework builds each field definition through this override, so every def becomes a
    // TTaggedFieldDef.
    TFieldDef* CreateFieldDef(TCollection* prmCollection) override
    {
        return new TTaggedFieldDef(prmCollection);
    }
};

TEST(DataSetFields, FieldDefinitionsOfADatasetsOwnClass)
{
    TTaggedDataSet dataSet({{L"A", ftWord}, {L"B", ftDateTime}});
    // Update fills the definitions from the columns without opening the dataset.
    dataSet.FieldDefs()->Update();
    ASSERT_EQ(dataSet.FieldDefs()->Count(), 2);
    EXPECT_EQ(dataSet.FieldDefs()->Items(1)->ClassName(), L"TTaggedFieldDef");
    // Find ignores case, and FieldNo counts from 1.
    EXPECT_EQ(dataSet.FieldDefs()->Find(L"b")->FieldNo(), 2);
    EXPECT_FALSE(dataSet.Active());
}

// ---------------------------------------------------------------------------------------------
// Controls

TEST(DataSetControls, NestedDisableControlsHoldsEventsUntilTheOutermostEnable)
{
    // Events are cleared after Open so that only this sequence's notifications count. Two
    // DisableControls need two EnableControls. After the inner enable, controls stay disabled and
    // nothing has been sent. The outermost enable sends a single deDataSetChange in place of the
    // scrolls and state changes made in between.
    auto dataSet = MakeDataSet(4);
    dataSet->SetBufferCount(4);
    dataSet->Open();
    dataSet->Events.clear();
    dataSet->DisableControls();
    dataSet->DisableControls();
    dataSet->Next();
    dataSet->Edit();
    dataSet->Cancel();
    dataSet->Next();
    dataSet->EnableControls();
    EXPECT_TRUE(dataSet->ControlsDisabled());
    EXPECT_TRUE(dataSet->Events.empty());
    dataSet->EnableControls();
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_EQ(dataSet->Events, (std::vector<TDataEvent>{deDataSetChange}));
    // An unbalanced enable changes nothing.
    dataSet->EnableControls();
    dataSet->Next();
    EXPECT_EQ(dataSet->Events.back(), deDataSetScroll);
}
