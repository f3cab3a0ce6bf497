// The contract every manager keeps: creation by ProgID and CLSID, BusComponent first, refused calls with
// error information, load queries in key order across pages, lookups by key, getters both ways.

#include "ErpTestSupport.h"

namespace
{

// A load query's arguments: T a text range on the first key (selecting G1 to G3, or g1 to g3 when
// compared without regard to case), t a text range over everything, I an integer range over
// everything, D a day range over everything, O a date-object range over everything, x an ignored
// integer.
struct ManagerCase
{
    // Each case creates its manager both by ProgID and by CLSID; each name must give a working
    // manager of the same table.
    std::wstring progId;
    std::wstring clsid;
    // Must be called before load; until it succeeds, load answers E_UNEXPECTED.
    DISPID busComponent;
    DISPID load;
    // Letters as described above the struct, expanded by LoadArgs in the load method's argument
    // order.
    std::string args;
    DISPID keyGetter; // the first key's getter on a record
    // The table FiveRows seeds and whose rows load returns.
    std::string table;
};

// Built once on first call; the managers differ in their BusComponent and load ids and argument
// shapes, for instance Items loads by 133 with a trailing ignored integer, and schedule history
// compares its first key without regard to case (N).
const std::vector<ManagerCase>& Cases()
{
    static const std::vector<ManagerCase> cases = {
        {L"Q77bkvpsmItems.ItemsManager", L"{78D4E737-1795-417F-9B6D-B0B3D0CDB087}", 114, 133, "Tx", 144,
         "kvpsm001"},
        {L"Q77bkvcomCalendars.CalendarsManager", L"{2C6AB876-9470-45D7-90BF-23E13B85E82B}", 116, 101, "T",
         109, "kvcom010"},
        {L"Q77bkvcomCalendarLines.CalendarLinesManager", L"{DD20DF88-608C-4F72-83BE-BECD20E663E8}", 117, 102,
         "TD", 115, "kvcom011"},
        {L"Q77bkvpcdProductionCells.ProductionCellsManager", L"{F981D83D-5DBC-45FE-9123-6B6F1924422C}", 115,
         101, "T", 146, "kvpcd001"},
        {L"Q77bkvpcdCellAssignments.CellAssignmentsManager", L"{9734F7BC-530D-43A3-9E6B-9B12B26514E0}", 115,
         101, "TtI", 139, "kvpcd004"},
        {L"Q77bkvpcdLineBalanceInfo.LineBalanceInfoManager", L"{ADE0390F-AF25-4003-8CB2-B32C4623F865}", 115,
         101, "Ttt", 151, "kvpcd005"},
        {L"Q77bkvpcdResources.ResourcesManager", L"{D535E477-EB98-4F3D-855D-5D191291FD3D}", 115, 101, "TI",
         143, "kvpcd002"},
        {L"Q77bkvpcdAdjustments.AdjustmentsManager", L"{9962FC3D-B218-4D85-B4BD-0D3E79DD25C7}", 115, 101,
         "TD", 132, "kvpcd003"},
        {L"Q77bkvkanSalesOrders.SalesOrdersManager", L"{B112B6E6-F967-4DBD-92CB-3BF16DFB0625}", 115, 108,
         "TIx", 135, "kvkan250"},
        {L"Q77bkvkanProductionKanbans.ProductionKanbansManager", L"{2593BAF8-86F3-4AAE-8871-5CCE7E50ED89}",
         114, 101, "TI", 116, "kvkan120"},
        {L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager", L"{E5857A15-9CFF-4B8F-9D0A-4EB27A0F5A71}", 114,
         101, "TI", 123, "kvkan110"},
        {L"Q77bkvpcdSchedules.SchedulesManager", L"{7226BE6C-EB3A-4196-B3A7-D9A54D8F0325}", 116, 101, "TII",
         107, "kvpcd006"},
        {L"Q77bkvpcdScheduleHistory.ScheduleHistoryManager", L"{8E03BE8E-B85D-4F76-800D-72FF2B3656D6}", 114,
         101, "NIDIO", 107, "erp_schedule_history"},
        {L"Q77bkvcomRemarks.RemarksManager", L"{6D5A3301-F4EF-4E89-BD50-4AFA5A93D293}", 118, 101, "T", 116,
         "kvcom001"},
    };
    return cases;
}

// Fixture for the contract tests: FiveRows seeds a case's table and LoadArgs builds the load
// arguments that select three of those rows.
class ErpContractTest : public ErpTest
{
protected:
    // Five rows G0..G4 in the case's table (first key text), the other keys numbered alike.
    void FiveRows(const ManagerCase& c)
    {
        const ErpEntity& entity = *FindErpEntity(c.table);
        for (int i = 4; i >= 0; --i) // inserted backwards: the answer's order must come from the keys
        {
            ErpAssignments row;
            for (const ErpColumn& column : entity.columns)
            {
                // kbid and cdat are filled even where the entity does not list them as keys, while
                // id is skipped here and set only for the schedule-history table below.
                const bool key = entity.IsKey(column.name) || column.name == "kbid" || column.name == "cdat";
                if (!key || column.name == "id")
                {
                    continue;
                }
                // For i = 2: text G2, integer 3, date 2030-01-03 and date-time 2030-01-03
                // 10:00:00; the single-digit day holds since i + 1 is at most 5, and columns of
                // other kinds stay unset.
                const std::string n = std::to_string(i);
                switch (column.kind)
                {
                case ErpKind::Text:
                    row.push_back({column.name, "G" + n});
                    break;
                case ErpKind::Int:
                    row.push_back({column.name, std::to_string(i + 1)});
                    break;
                case ErpKind::Date:
                    row.push_back({column.name, "2030-01-0" + std::to_string(i + 1)});
                    break;
                case ErpKind::DateTime:
                    row.push_back({column.name, "2030-01-0" + std::to_string(i + 1) + " 10:00:00"});
                    break;
                default:
                    break;
                }
            }
            // Schedule history gets its id from i + 1 as well, 1 to 5.
            if (c.table == "erp_schedule_history")
            {
                row.push_back({"id", std::to_string(i + 1)});
            }
            Erp().Row(c.table, row);
        }
    }

    // Each letter appends its bounds in order: most add a from and a to, x adds one value, and an
    // unknown letter adds nothing; "TII" gives G1, G3, 0, 32767, 0, 32767.
    static std::vector<Variant> LoadArgs(const std::string& pattern)
    {
        std::vector<Variant> args;
        for (const char kind : pattern)
        {
            switch (kind)
            {
            case 'T':
                args.insert(args.end(), {Variant(L"G1"), Variant(L"G3")});
                break;
            case 'N':
                args.insert(args.end(), {Variant(L"g1"), Variant(L"g3")});
                break;
            case 't':
                args.insert(args.end(), {Variant(L""), Variant(L"zzzz")});
                break;
            case 'I':
                args.insert(args.end(), {Variant(int32_t{0}), Variant(int32_t{32767})});
                break;
            case 'D':
                args.insert(args.end(), {Variant(L"1900-01-01"), Variant(L"2200/01/01 00:00:00")});
                break;
            case 'O':
                args.push_back(ObjectArg(Date(L"1900/01/01 00:00:00").get()));
                args.push_back(ObjectArg(Date(L"2038/01/01 00:00:00").get()));
                break;
            case 'x':
                args.push_back(Variant(int32_t{1}));
                break;
            }
        }
        return args;
    }
};

// For every case, each of the two names must refuse load before BusComponent with E_UNEXPECTED
// naming the ProgID, refuse a date object as company with DISP_E_TYPEMISMATCH, accept company
// "100", refuse an unknown id and a wrong argument count with error text, and return G1 to G3 in
// key order.
TEST_F(ErpContractTest, EveryManagerKeepsTheContract)
{
    for (const ManagerCase& c : Cases())
    {
        SCOPED_TRACE(std::string(c.progId.begin(), c.progId.end()));
        // Seeded once per case; both managers of the case read the same five rows.
        FiveRows(c);
        for (const std::wstring& name : {c.progId, c.clsid})
        {
            // A fresh manager has no company yet, so the E_UNEXPECTED refusal below holds for the
            // CLSID instance even after the ProgID one was set up.
            ComPtr<IDispatch> manager = Create(name);
            ASSERT_TRUE(manager);
            Variant result;
            EXPECT_EQ(Invoke(manager.get(), c.load, LoadArgs(c.args), &result), E_UNEXPECTED);
            EXPECT_NE(ErrorText().find(c.progId), std::wstring::npos);

            EXPECT_EQ(Invoke(manager.get(), c.busComponent, {ObjectArg(Date(L"2024/01/01 00:00:00").get())},
                             &result),
                      DISP_E_TYPEMISMATCH);
            EXPECT_FALSE(ErrorText().empty());
            Call(manager.get(), c.busComponent, {Variant(L"100")});
            EXPECT_EQ(Invoke(manager.get(), 9999, {}, &result), DISP_E_MEMBERNOTFOUND);
            EXPECT_FALSE(ErrorText().empty());
            EXPECT_EQ(Invoke(manager.get(), c.load, {Variant(L"G1")}, &result), DISP_E_BADPARAMCOUNT);
            EXPECT_FALSE(ErrorText().empty());

            // With a fetch size of 2 the three rows span two pages, so the walk must go on after
            // the first page without losing or repeating a row; rows were inserted G4 first, so
            // the order comes from the keys.
            for (const int fetchSize : {250, 2})
            {
                const auto records =
                    Walk(Object(Call(manager.get(), c.load, LoadArgs(c.args))).get(), fetchSize);
                std::vector<std::wstring> keys;
                for (const auto& record : records)
                {
                    keys.push_back(Text(record.get(), c.keyGetter));
                }
                EXPECT_EQ(keys, (std::vector<std::wstring>{L"G1", L"G2", L"G3"}))
                    << "fetch size " << fetchSize;
                if (!records.empty())
                {
                    // The key getter also answers as a property get, with a BSTR.
                    const Variant byProperty = Call(records[0].get(), c.keyGetter, {}, DISPATCH_PROPERTYGET);
                    ASSERT_EQ(byProperty.vt, VT_BSTR);
                    EXPECT_EQ(BstrToWide(byProperty.bstrVal), L"G1");
                }
            }
        }
    }
}

// Resources load takes a text range then an integer range; the third argument, the integer range's
// lower bound, gets a text that is no number, and the error names it counting from 1.
TEST_F(ErpContractTest, AnIntegerRangeRefusesAText)
{
    ComPtr<IDispatch> manager = Manager(L"Q77bkvpcdResources.ResourcesManager", 115);
    Variant result;
    EXPECT_EQ(Invoke(manager.get(), 101, {Variant(L""), Variant(L"z"), Variant(L"one"), Variant(int32_t{9})},
                     &result),
              DISP_E_TYPEMISMATCH);
    EXPECT_NE(ErrorText().find(L"argument 3"), std::wstring::npos);
    // A text that reads as a number is coerced.
    EXPECT_EQ(Invoke(manager.get(), 101, {Variant(L""), Variant(L"z"), Variant(L"0"), Variant(int32_t{9})},
                     &result),
              S_OK);
}

// A lookup answers a record object for a key that exists and VT_EMPTY, not an error, for one that
// does not; production kanbans miss on K-1 with sequence 2, and schedules look up by FindOpen
// (138) and check sdat, also 138 as a record getter.
TEST_F(ErpContractTest, LookupsByKeyAnswerTheRecordOrNone)
{
    Erp().SampleRows();
    struct Lookup
    {
        std::wstring progId;
        DISPID bus;
        DISPID id;
        std::vector<Variant> found;
        std::vector<Variant> missing;
        DISPID getter;
        std::wstring expected;
    };
    const std::vector<Lookup> lookups = {
        {L"Q77bkvpsmItems.ItemsManager", 114, 102, {Variant(L"ITEM-2")}, {Variant(L"NOPE")}, 173, L"Pad"},
        {L"Q77bkvkanProductionKanbans.ProductionKanbansManager",
         114,
         102,
         {Variant(L"K-1"), Variant(int32_t{1})},
         {Variant(L"K-1"), Variant(int32_t{2})},
         111,
         L"SO-1"},
        {L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager",
         114,
         102,
         {Variant(L"P-1"), Variant(int32_t{1})},
         {Variant(L"P-9"), Variant(int32_t{1})},
         133,
         L"Supplier One Ltd"},
        {L"Q77bkvpcdSchedules.SchedulesManager",
         116,
         138,
         {Variant(L"K-1"), Variant(int32_t{1})},
         {Variant(L"K-2"), Variant(int32_t{1})},
         138,
         L"2024-03-06"},
    };
    for (const Lookup& lookup : lookups)
    {
        SCOPED_TRACE(std::string(lookup.progId.begin(), lookup.progId.end()));
        ComPtr<IDispatch> manager = Manager(lookup.progId, lookup.bus);
        const Variant record = Call(manager.get(), lookup.id, lookup.found);
        ASSERT_EQ(record.vt, VT_DISPATCH);
        EXPECT_EQ(Text(record.pdispVal, lookup.getter), lookup.expected);
        EXPECT_EQ(Call(manager.get(), lookup.id, lookup.missing).vt, VT_EMPTY);
    }
}

// Getters answer exact variant types: seqn (147) VT_I4, kbqt (246) VT_R8, stdt (132) a dashed date
// text and rldt (106) a date object.
TEST_F(ErpContractTest, RecordsAnswerTypeExactValues)
{
    Erp().SampleRows();
    ComPtr<IDispatch> kanbans = Manager(L"Q77bkvkanProductionKanbans.ProductionKanbansManager", 114);
    const ComPtr<IDispatch> k1 = Object(Call(kanbans.get(), 102, {Variant(L"K-1"), Variant(int32_t{1})}));
    const ComPtr<IDispatch> k2 = Object(Call(kanbans.get(), 102, {Variant(L"K-2"), Variant(int32_t{1})}));
    EXPECT_EQ(Call(k1.get(), 147).vt, VT_I4);
    const Variant quantity = Call(k1.get(), 246);
    ASSERT_EQ(quantity.vt, VT_R8);
    EXPECT_DOUBLE_EQ(quantity.dblVal, 10.0);
    EXPECT_EQ(Text(k1.get(), 132), L"2024-03-05");
    EXPECT_EQ(DateText(Object(Call(k1.get(), 106)).get()), L"2024/03/04 06:00:00");
    // Empty values: the empty text, and the absent date-time as a date object.
    EXPECT_EQ(Text(k2.get(), 111), L"");
    EXPECT_EQ(DateText(Object(Call(k2.get(), 172)).get()), L"1970/01/01 00:00:00");

    ComPtr<IDispatch> schedules = Manager(L"Q77bkvpcdSchedules.SchedulesManager", 116);
    // Six arguments: a text key range and two integer ranges, open enough to take both sample
    // schedules.
    const auto rows =
        Walk(Object(Call(schedules.get(), 101,
                         {Variant(L""), Variant(L"zzzzzzzzzzzz"), Variant(int32_t{0}),
                          Variant(int32_t{32767}), Variant(int32_t{0}), Variant(int32_t{32767})}))
                 .get());
    ASSERT_EQ(rows.size(), 2u);
    // Durations in hours whatever unit the row keeps; the flow line under both of its ids.
    EXPECT_DOUBLE_EQ(Call(rows[0].get(), 157).dblVal, 0.5);
    EXPECT_DOUBLE_EQ(Call(rows[1].get(), 157).dblVal, 1.5);
    // 156 is fllnSecond; it answers the flow line as a property get as well.
    EXPECT_EQ(Call(rows[0].get(), 156, {}, DISPATCH_PROPERTYGET).lVal, 1);
}

// Companies other than a registered identifier, such as "200", a path, an empty text or one with a
// space, are refused with E_INVALIDARG; as no BusComponent call succeeded, load then still answers
// E_UNEXPECTED.
TEST_F(ErpContractTest, TheCompanyIsAnIdentifierOfARegisteredDatabase)
{
    ComPtr<IDispatch> manager = Create(L"Q77bkvcomRemarks.RemarksManager");
    Variant result;
    for (const wchar_t* company : {L"200", L"../erp.db", L"", L"a b"})
    {
        EXPECT_EQ(Invoke(manager.get(), 118, {Variant(company)}, &result), E_INVALIDARG) << company;
        EXPECT_FALSE(ErrorText().empty());
    }
    EXPECT_EQ(Invoke(manager.get(), 101, {Variant(L""), Variant(L"zzz")}, &result), E_UNEXPECTED);
}

} // namespace

TEST_F(ErpContractTest, PagesEndingInsideOneKeyGoOnWhereTheyStopped)
{
    // Many schedules of one kanban, pages ending inside a kanban id and inside a sequence number: each
    // row once, in key order, whatever the fetch size.
    std::vector<std::wstring> expected;
    for (const char* kbid : {"K1", "K2"})
    {
        for (int kbsq = 1; kbsq <= 3; ++kbsq)
        {
            for (int sseq = 1; sseq <= 3; ++sseq)
            {
                expected.push_back(
                    Utf8ToWide(std::string(kbid) + "/" + std::to_string(kbsq) + "/" + std::to_string(sseq)));
            }
        }
    }
    // Inserted last row first, so the answer's order can only come from the keys.
    for (auto row = expected.rbegin(); row != expected.rend(); ++row)
    {
        // The substrings assume a two-character kbid and one-digit kbsq and sseq, as in K1/2/3.
        const std::string text = WideToUtf8(*row);
        Erp().Row("kvpcd006", {{"kbid", text.substr(0, 2)},
                               {"kbsq", text.substr(3, 1)},
                               {"sseq", text.substr(5, 1)},
                               {"sdat", "2030-01-01"}});
    }
    ComPtr<IDispatch> manager = Manager(L"Q77bkvpcdSchedules.SchedulesManager", 116);
    // Eighteen rows: size 4 ends its first page at K1/2/1, inside kanban K1 and its sequence 2,
    // and size 7 ends pages at K1/3/1 and K2/2/2, so each next page must resume past the last
    // row's full key.
    for (const int fetchSize : {1, 2, 4, 7, 250})
    {
        // Args: kbid K1 to K2, kbsq 0 to 99, sseq 0 to 99.
        const auto records =
            Walk(Object(Call(manager.get(), 101,
                             {Variant(L"K1"), Variant(L"K2"), Variant(int32_t{0}), Variant(int32_t{99}),
                              Variant(int32_t{0}), Variant(int32_t{99})}))
                     .get(),
                 fetchSize);
        std::vector<std::wstring> keys;
        for (const auto& record : records)
        {
            keys.push_back(Text(record.get(), 107) + L"/" + std::to_wstring(Call(record.get(), 122).lVal) +
                           L"/" + std::to_wstring(Call(record.get(), 106).lVal));
        }
        EXPECT_EQ(keys, expected) << "fetch size " << fetchSize;
    }
}
