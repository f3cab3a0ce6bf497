/*
 * Builds the process-wide table of manager profiles. Each COM class gets its ProgID, CLSID, table
 * and BusComponent dispid, then the dispids of the members it offers and the argument layout of
 * its load and period queries. ErpManager builds its dispatch members and its SQL from these
 * fields, offering a member only when its dispid is non-zero. The table is built once, on first
 * use, and looked up by ProgID without regard to ASCII case. Entity() resolves a profile's table
 * to its ErpEntity.
 */
#include "erp/ErpManagerProfile.h"

#include "com/AsciiCase.h"
#include "erp/dispids/Adjustments.h"
#include "erp/dispids/CalendarLines.h"
#include "erp/dispids/Calendars.h"
#include "erp/dispids/CellAssignments.h"
#include "erp/dispids/Items.h"
#include "erp/dispids/KanbanHistory.h"
#include "erp/dispids/LineBalanceInfo.h"
#include "erp/dispids/ProductionCells.h"
#include "erp/dispids/ProductionKanbans.h"
#include "erp/dispids/PurchaseKanbans.h"
#include "erp/dispids/Remarks.h"
#include "erp/dispids/Resources.h"
#include "erp/dispids/SalesOrders.h"
#include "erp/dispids/ScheduleHistory.h"
#include "erp/dispids/Schedules.h"
#include "erp/dispids/ServerDate.h"

namespace
{

using A = ErpArgKind;
namespace D = ErpDispid;

std::vector<ErpManagerProfile> Build()
{
    std::vector<ErpManagerProfile> profiles;
    // add returns a reference to the vector's last element, so any reallocation would leave
    // earlier references dangling. 32 is above the sixteen profiles added here.
    profiles.reserve(32); // the references below stay valid
    // add fills in only the identity and the BusComponent dispid; every other field keeps its
    // default until it is set below.
    const auto add = [&](std::wstring progId, std::string clsid, std::string table,
                         DISPID bus) -> ErpManagerProfile&
    {
        ErpManagerProfile profile;
        profile.progId = std::move(progId);
        profile.clsid = std::move(clsid);
        profile.table = std::move(table);
        profile.busComponent = bus;
        profiles.push_back(std::move(profile));
        return profiles.back();
    };

    ErpManagerProfile& items = add(L"Q77bkvpsmItems.ItemsManager", "{78D4E737-1795-417F-9B6D-B0B3D0CDB087}",
                                   "kvpsm001", D::Items::BusComponent);
    items.load = D::Items::Load;
    // The trailing IgnoredInt adds one VT_I4 argument that Load skips, so the load call takes two
    // texts and an integer.
    items.loadArgs = {{A::TextRange, "item"}, {A::IgnoredInt, ""}};
    items.end = D::Items::End;
    items.lookups = {{D::Items::Find, {"item"}, false, false, ""}};
    items.changeList = D::Items::ChangeList;

    ErpManagerProfile& calendars =
        add(L"Q77bkvcomCalendars.CalendarsManager", "{2C6AB876-9470-45D7-90BF-23E13B85E82B}", "kvcom010",
            D::Calendars::BusComponent);
    calendars.load = D::Calendars::Load;
    calendars.loadArgs = {{A::TextRange, "ccal"}};
    calendars.end = D::Calendars::End;
    calendars.changeList = D::Calendars::ChangeList;

    ErpManagerProfile& lines =
        add(L"Q77bkvcomCalendarLines.CalendarLinesManager", "{DD20DF88-608C-4F72-83BE-BECD20E663E8}",
            "kvcom011", D::CalendarLines::BusComponent);
    lines.load = D::CalendarLines::Load;
    // The date range is two day texts, and an empty one leaves that end open.
    lines.loadArgs = {{A::TextRange, "ccal"}, {A::DayRange, "date"}};
    lines.end = D::CalendarLines::End;
    lines.changeList = D::CalendarLines::ChangeList;

    ErpManagerProfile& cells =
        add(L"Q77bkvpcdProductionCells.ProductionCellsManager", "{F981D83D-5DBC-45FE-9123-6B6F1924422C}",
            "kvpcd001", D::ProductionCells::BusComponent);
    cells.load = D::ProductionCells::Load;
    cells.loadArgs = {{A::TextRange, "cell"}};
    cells.end = D::ProductionCells::End;
    cells.changeList = D::ProductionCells::ChangeList;

    ErpManagerProfile& assignments =
        add(L"Q77bkvpcdCellAssignments.CellAssignmentsManager", "{9734F7BC-530D-43A3-9E6B-9B12B26514E0}",
            "kvpcd004", D::CellAssignments::BusComponent);
    assignments.load = D::CellAssignments::Load;
    assignments.loadArgs = {{A::TextRange, "cell"}, {A::TextRange, "item"}, {A::IntRange, "seqn"}};
    assignments.end = D::CellAssignments::End;
    assignments.changeList = D::CellAssignments::ChangeList;

    ErpManagerProfile& balances =
        add(L"Q77bkvpcdLineBalanceInfo.LineBalanceInfoManager", "{ADE0390F-AF25-4003-8CB2-B32C4623F865}",
            "kvpcd005", D::LineBalanceInfo::BusComponent);
    balances.load = D::LineBalanceInfo::Load;
    balances.loadArgs = {{A::TextRange, "cell"}, {A::TextRange, "item"}, {A::TextRange, "lbid"}};
    balances.end = D::LineBalanceInfo::End;
    balances.changeList = D::LineBalanceInfo::ChangeList;

    ErpManagerProfile& resources =
        add(L"Q77bkvpcdResources.ResourcesManager", "{D535E477-EB98-4F3D-855D-5D191291FD3D}", "kvpcd002",
            D::Resources::BusComponent);
    resources.load = D::Resources::Load;
    resources.loadArgs = {{A::TextRange, "cell"}, {A::IntRange, "seqn"}};
    resources.end = D::Resources::End;
    resources.changeList = D::Resources::ChangeList;

    ErpManagerProfile& adjustments =
        add(L"Q77bkvpcdAdjustments.AdjustmentsManager", "{9962FC3D-B218-4D85-B4BD-0D3E79DD25C7}", "kvpcd003",
            D::Adjustments::BusComponent);
    adjustments.load = D::Adjustments::Load;
    adjustments.loadArgs = {{A::TextRange, "cell"}, {A::DayRange, "date"}};
    adjustments.end = D::Adjustments::End;
    adjustments.changeList = D::Adjustments::ChangeList;

    ErpManagerProfile& orders =
        add(L"Q77bkvkanSalesOrders.SalesOrdersManager", "{B112B6E6-F967-4DBD-92CB-3BF16DFB0625}", "kvkan250",
            D::SalesOrders::BusComponent);
    orders.load = D::SalesOrders::Load;
    orders.loadArgs = {{A::TextRange, "sono"}, {A::IntRange, "spno"}, {A::IgnoredInt, ""}};
    orders.end = D::SalesOrders::End;
    orders.changeList = D::SalesOrders::ChangeList;

    ErpManagerProfile& production =
        add(L"Q77bkvkanProductionKanbans.ProductionKanbansManager", "{2593BAF8-86F3-4AAE-8871-5CCE7E50ED89}",
            "kvkan120", D::ProductionKanbans::BusComponent);
    production.load = D::ProductionKanbans::Load;
    production.loadArgs = {{A::TextRange, "kbid"}, {A::IntRange, "seqn"}};
    // Production kanbans offer no endRead member. They offer check, save and complete instead:
    // writes through the pending edits and through ErpKanbanWrites.
    production.save = D::ProductionKanbans::Save;
    production.lookups = {{D::ProductionKanbans::Find, {"kbid", "seqn"}, false, false, ""}};
    production.changeList = D::ProductionKanbans::ChangeList;
    production.check = D::ProductionKanbans::Check;
    production.complete = D::ProductionKanbans::Complete;

    ErpManagerProfile& purchase =
        add(L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager", "{E5857A15-9CFF-4B8F-9D0A-4EB27A0F5A71}",
            "kvkan110", D::PurchaseKanbans::BusComponent);
    purchase.load = D::PurchaseKanbans::Load;
    // kvkan110 is the table for which SelectSql adds the supplier's description as an extra
    // column.
    purchase.loadArgs = {{A::TextRange, "kbid"}, {A::IntRange, "seqn"}};
    purchase.end = D::PurchaseKanbans::End;
    purchase.lookups = {{D::PurchaseKanbans::Find, {"kbid", "seqn"}, false, false, ""}};
    purchase.periodChangeList = D::PurchaseKanbans::PeriodChangeList;
    // Each of these three takes two call arguments, the Period as two date objects. The call
    // therefore has six: the kbid range, the seqn range, and the period's start and end.
    purchase.periodChangeArgs = {{A::TextRange, "kbid"}, {A::IntRange, "seqn"}, {A::Period, ""}};

    ErpManagerProfile& schedules =
        add(L"Q77bkvpcdSchedules.SchedulesManager", "{7226BE6C-EB3A-4196-B3A7-D9A54D8F0325}", "kvpcd006",
            D::Schedules::BusComponent);
    schedules.load = D::Schedules::Load;
    schedules.loadArgs = {{A::TextRange, "kbid"}, {A::IntRange, "kbsq"}, {A::IntRange, "sseq"}};
    schedules.save = D::Schedules::Save;
    // The kanban's open schedule: the first one not completed.
    schedules.lookups = {{D::Schedules::FindOpen, {"kbid", "kbsq"}, false, false, "t.cqua < t.squa"}};
    schedules.changeList = D::Schedules::ChangeList;
    schedules.check = D::Schedules::Check;
    schedules.lineBalance = D::Schedules::ChooseLineBalance;
    // Register and Registered collect schedule keys for one later enumeration of those schedules'
    // current records.
    schedules.registration = D::Schedules::Register;
    schedules.registered = D::Schedules::Registered;

    ErpManagerProfile& history =
        add(L"Q77bkvpcdScheduleHistory.ScheduleHistoryManager", "{8E03BE8E-B85D-4F76-800D-72FF2B3656D6}",
            "erp_schedule_history", D::ScheduleHistory::BusComponent);
    history.load = D::ScheduleHistory::Load;
    // cdat is bounded twice, by a day range and by an instant range, so a row must fall within
    // both. The load call takes ten arguments in all.
    history.loadArgs = {{A::TextRangeNoCase, "kbid"},
                        {A::IntRange, "flln"},
                        {A::DayRange, "cdat"},
                        {A::IntRange, "sseq"},
                        {A::InstantRange, "cdat"}};
    history.end = D::ScheduleHistory::End;

    ErpManagerProfile& kanbanHistory =
        add(L"Q77bkvkanKanbanHistory.KanbanHistoryManager", "{F21F1DE7-C906-47C0-A27C-DEDC7BD0916D}",
            "erp_kanban_history", D::KanbanHistory::BusComponent);
    // This profile offers only a lookup. Both flags are set, so the lookup takes a trailing date
    // object it does not read, and it answers the last matching row in key order.
    kanbanHistory.lookups = {{D::KanbanHistory::Find, {"kbid", "seqn"}, true, true, ""}};

    ErpManagerProfile& remarks =
        add(L"Q77bkvcomRemarks.RemarksManager", "{6D5A3301-F4EF-4E89-BD50-4AFA5A93D293}", "kvcom001",
            D::Remarks::BusComponent);
    remarks.load = D::Remarks::Load;
    remarks.loadArgs = {{A::TextRange, "reco"}};
    remarks.end = D::Remarks::End;
    remarks.changeList = D::Remarks::ChangeList;

    // An empty table gives the empty entity, so this manager offers only BusComponent and
    // getServerDate.
    ErpManagerProfile& serverDate =
        add(L"Q77bGENServerDate.ServerDateManager", "{C6E3322A-3EFF-4659-9102-290EC97FC089}", "",
            D::ServerDate::BusComponent);
    serverDate.serverDate = D::ServerDate::ServerDate;
    return profiles;
}

} // namespace

const ErpEntity& ErpManagerProfile::Entity() const
{
    // Unknown tables, including the empty name, resolve to this empty entity, so callers always
    // get a reference.
    static const ErpEntity none;
    const ErpEntity* entity = FindErpEntity(table);
    return entity != nullptr ? *entity : none;
}

const std::vector<ErpManagerProfile>& ErpManagerProfiles()
{
    // Built on the first call; C++ guarantees that this static initialisation runs once, even
    // under concurrent calls.
    static const std::vector<ErpManagerProfile> profiles = Build();
    return profiles;
}

const ErpManagerProfile* FindErpManagerProfile(std::wstring_view progId)
{
    for (const ErpManagerProfile& profile : ErpManagerProfiles())
    {
        // A linear search that ignores ASCII case; it returns nullptr when no profile matches.
        if (EqualsIgnoringAsciiCase<wchar_t>(profile.progId, progId))
        {
            return &profile;
        }
    }
    return nullptr;
}
