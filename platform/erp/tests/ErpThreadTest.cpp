// Two threads calling one manager while another ERP user writes: every answer is a whole row, and
// nothing fails or waits for ever.

#include "ErpTestSupport.h"
#include "erp/ErpTableWriter.h"

#include <atomic>
#include <thread>

namespace
{

using ErpThreadTest = ErpTest;

TEST_F(ErpThreadTest, ReadersOfOneManagerAndAWriterDoNotDisturbEachOther)
{
    Erp().SampleRows();
    // Twenty CELL-2 rows fall on 2024-04-01 to 2024-04-20, with a leading zero below ten (i = 8
    // gives "09", i = 9 gives "10"). The three columns start equal.
    for (int i = 0; i < 20; ++i)
    {
        const std::string n = std::to_string(i);
        Erp().Row("adjustments",
                  {{"cell", "CELL-2"},
                   {"date", "2024-04-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1)},
                   {"adty", n},
                   {"dutn", n},
                   {"tunt", n}});
    }
    ComPtr<IDispatch> manager = Manager(L"Q77bkvpcdAdjustments.AdjustmentsManager", 115);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> torn{0};

    std::thread writer(
        [&]
        {
            // The writer opens its own connection to the same file, as a separate ERP user.
            ErpDatabase db(Dir() + "/erp.db", ErpDatabase::Open::Existing);
            for (int round = 0; !stop; ++round)
            {
                ErpTransaction transaction(db);
                // Each round writes one value from 100 to 149 into every row inside a single
                // transaction. A reader seeing a half-applied commit would therefore find the
                // columns disagreeing.
                const std::string n = std::to_string(100 + round % 50);
                for (int i = 0; i < 20; ++i)
                {
                    // The three columns always change together.
                    ErpTableWriter::Update(
                        db, *FindErpEntity("kvpcd003"),
                        {"CELL-2", "2024-04-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1)},
                        {{"adty", n}, {"dutn", n}, {"tunt", n}});
                }
                transaction.Commit();
            }
        });
    const auto read = [&]
    {
        // Each reader thread enters the apartment itself, because COM initialization is per
        // thread.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (int round = 0; round < 30; ++round)
        {
            Variant enumeration;
            std::vector<Variant> args = {Variant(L"CELL-2"), Variant(L"CELL-2"), Variant(L"2024-04-01"),
                                         Variant(L"2024-04-30")};
            if (Invoke(manager.get(), 101, args, &enumeration) != S_OK)
            {
                ++failures;
                continue;
            }
            // A fetch size of 3 spreads each walk over several fetches while the writer keeps
            // committing.
            Call(enumeration.pdispVal, 3, {Variant(int32_t{3})});
            for (;;)
            {
                Variant more, element, adty, dutn, tunt;
                if (Invoke(enumeration.pdispVal, 1, {}, &more) != S_OK)
                {
                    ++failures;
                    break;
                }
                if (more.boolVal == VARIANT_FALSE)
                {
                    break;
                }
                if (Invoke(enumeration.pdispVal, 2, {}, &element) != S_OK ||
                    Invoke(element.pdispVal, 125, {}, &adty) != S_OK ||
                    Invoke(element.pdispVal, 124, {}, &dutn) != S_OK ||
                    Invoke(element.pdispVal, 117, {}, &tunt) != S_OK)
                {
                    ++failures;
                    break;
                }
                // dutn is truncated to an integer before the comparison.
                if (adty.lVal != static_cast<int32_t>(dutn.dblVal) || adty.lVal != tunt.lVal)
                {
                    ++torn;
                }
            }
        }
        CoUninitialize();
    };
    std::thread first(read);
    std::thread second(read);
    first.join();
    second.join();
    // stop is set only after both readers have joined, so the writer is still committing for the
    // whole read.
    stop = true;
    writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
}

} // namespace
