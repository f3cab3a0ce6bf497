// The generated plant loaded through the OLE DB back end, then its database made an ERP database
// (as `erpsim init` makes it) and loaded again through the business-object back end and the ERP
// stand-in's components: that load should stay within 1.5 times the OLE DB load. Then 1,000
// schedules change in the ERP, and one change-list pass brings them into the model until the Cell
// Leader Boards' polls of their cells report them; that pass is measured and reported.
#include "GeneratedPlant.h"

#include "boi/PDBOIDatabase.h"
#include "model/PDMeta.h"
#include "program/OstrelRefreshChecks.h"

#include "base/Utf.h"
#include "com/Apartment.h"
#include "erp/ErpClock.h"
#include "erp/ErpCompany.h"
#include "erp/ErpComponents.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpSchema.h"
#include "erp/ErpTime.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using Clock = BenchClock;

constexpr int cells = 100;
constexpr int kanbans = 200000;
constexpr int changes = 1000;
constexpr int boardDays = 7;
constexpr char company[] = "100";

// 1,000 schedules from the board date on, spread over the table, each a step further in its
// production sequence; the triggers of the ERP database record each as a change.
void ChangeSchedules(ErpDatabase& prmDb, const std::string& prmBoardDate)
{
    ErpTransaction transaction(prmDb);
    prmDb.Exec(
        "UPDATE kvpcd006 SET pono = pono + 1 WHERE rowid IN (SELECT rowid FROM kvpcd006 WHERE sdat >= '" +
        prmBoardDate + "' AND rowid % 37 = 0 LIMIT " + std::to_string(changes) + ")");
    transaction.Commit();
}
} // namespace

int main()
{
    const GeneratedPlant generated(cells, kanbans);
    const std::string database = generated.GetDatabaseFile().string();

    Clock::time_point start = Clock::now();
    long oledbObjects = 0;
    {
        const std::unique_ptr<PDOLEDBDatabase> oledbP = generated.Load();
        oledbObjects = ObjectCount(*oledbP);
    }
    const double oledbLoad = SecondsSince(start);

    // The ERP stand-in finds the company's database through its registration under PLANDECK_HOME.
    const std::string home = generated.GetDatabaseFile().parent_path().string() + "/home";
    setenv("PLANDECK_HOME", home.c_str(), 1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RegisterErpComponents();
    ErpDatabase erp(database, ErpDatabase::Open::Existing);
    start = Clock::now();
    ErpSchema::Init(erp);
    const double init = SecondsSince(start);
    ErpCompany::Register(company, database);
    std::string slashed = generated.GetBoardDate();
    std::replace(slashed.begin(), slashed.end(), '-', '/');
    const auto morning = ErpTime::ParseSlashed(slashed + " 08:00:00");
    if (!morning)
    {
        std::fprintf(stderr, "not a board date: %s\n", generated.GetBoardDate().c_str());
        return 1;
    }
    ErpClock::SetFixed(erp, *morning);

    long boiObjects = 0;
    double boiLoad = 0;
    {
        auto boiP = std::make_unique<PDBOIDatabase>();
        boiP->GetMetaP()->SetConfigFile(generated.GetSettings());
        boiP->SetNetListRefreshRate(0);
        boiP->SetBusComponent(Utf8ToWide(company));
        start = Clock::now();
        boiP->Connect(HCString(), HCString(), HCString(), HCString(), HCString());
        boiP->CreateClasses();
        boiP->Load();
        boiLoad = SecondsSince(start);
        boiObjects = ObjectCount(*boiP);

        std::printf("OLE DB load:  %.3f s, %ld objects\n", oledbLoad, oledbObjects);
        std::printf("ERP schema:   %.3f s (made an ERP database)\n", init);
        std::printf("BOI load:     %.3f s, %ld objects\n", boiLoad, boiObjects);
        std::printf("ratio:        %.2f (target 1.5)\n", boiLoad / oledbLoad);

        // What the boards last read: their documents' stamp, before the changes.
        const HCDateTimeEx boardStamp = HCDateTimeEx::Now();
        HCDateEx boardDate;
        boardDate.FromString(Utf8ToWide(generated.GetBoardDate()));
        ChangeSchedules(erp, generated.GetBoardDate());
        // The pass's period ends after the changes' stamps.
        ErpClock::SetFixed(erp, *morning + 60);

        start = Clock::now();
        boiP->ApplyNetList();
        const double pass = SecondsSince(start);
        int stale = 0;
        for (const plantgen::Cell& cell : generated.GetPlant().cells)
        {
            int32_t result = 0;
            if (FAILED(OstrelRefreshChecks::Cell(*boiP, HCString(Utf8ToWide(cell.code)), boardDate, boardDays,
                                                 boardStamp, result)))
            {
                std::fprintf(stderr, "the poll of cell %s failed\n", cell.code.c_str());
                return 1;
            }
            stale += result;
        }
        const double total = SecondsSince(start);
        std::printf("change list:  %d schedule changes, pass %.3f s, with the polls of %zu cells %.3f s, "
                    "%d boards stale (measured and reported)\n",
                    changes, pass, generated.GetPlant().cells.size(), total, stale);
        if (stale == 0)
        {
            std::fprintf(stderr, "no board's poll reported the changes\n");
            return 1;
        }
    }
    CoUninitialize();
    return 0;
}
