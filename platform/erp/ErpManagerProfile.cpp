#include "erp/ErpManagerProfile.h"

#include "com/AsciiCase.h"

namespace
{

using A = ErpArgKind;

std::vector<ErpManagerProfile> Build()
{
    std::vector<ErpManagerProfile> profiles;
    profiles.reserve(32); // the references below stay valid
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

    ErpManagerProfile& items =
        add(L"Q77bkvpsmItems.ItemsManager", "{78D4E737-1795-417F-9B6D-B0B3D0CDB087}", "kvpsm001", 114);
    items.load = 133;
    items.loadArgs = {{A::TextRange, "item"}, {A::IgnoredInt, ""}};
    items.end = 120;
    items.lookups = {{102, {"item"}, false, false, ""}};
    items.changeList = 131;

    ErpManagerProfile& calendars = add(L"Q77bkvcomCalendars.CalendarsManager",
                                    "{2C6AB876-9470-45D7-90BF-23E13B85E82B}", "kvcom010", 116);
    calendars.load = 101;
    calendars.loadArgs = {{A::TextRange, "ccal"}};
    calendars.end = 123;
    calendars.changeList = 134;

    ErpManagerProfile& lines = add(L"Q77bkvcomCalendarLines.CalendarLinesManager",
                                "{DD20DF88-608C-4F72-83BE-BECD20E663E8}", "kvcom011", 117);
    lines.load = 102;
    lines.loadArgs = {{A::TextRange, "ccal"}, {A::DayRange, "date"}};
    lines.end = 124;
    lines.changeList = 135;

    ErpManagerProfile& cells = add(L"Q77bkvpcdProductionCells.ProductionCellsManager",
                                "{F981D83D-5DBC-45FE-9123-6B6F1924422C}", "kvpcd001", 115);
    cells.load = 101;
    cells.loadArgs = {{A::TextRange, "cell"}};
    cells.end = 121;
    cells.changeList = 132;

    ErpManagerProfile& assignments = add(L"Q77bkvpcdCellAssignments.CellAssignmentsManager",
                                      "{9734F7BC-530D-43A3-9E6B-9B12B26514E0}", "kvpcd004", 115);
    assignments.load = 101;
    assignments.loadArgs = {{A::TextRange, "cell"}, {A::TextRange, "item"}, {A::IntRange, "seqn"}};
    assignments.end = 121;
    assignments.changeList = 132;

    ErpManagerProfile& balances = add(L"Q77bkvpcdLineBalanceInfo.LineBalanceInfoManager",
                                   "{ADE0390F-AF25-4003-8CB2-B32C4623F865}", "kvpcd005", 115);
    balances.load = 101;
    balances.loadArgs = {{A::TextRange, "cell"}, {A::TextRange, "item"}, {A::TextRange, "lbid"}};
    balances.end = 121;
    balances.changeList = 132;

    ErpManagerProfile& resources = add(L"Q77bkvpcdResources.ResourcesManager",
                                    "{D535E477-EB98-4F3D-855D-5D191291FD3D}", "kvpcd002", 115);
    resources.load = 101;
    resources.loadArgs = {{A::TextRange, "cell"}, {A::IntRange, "seqn"}};
    resources.end = 121;
    resources.changeList = 132;

    ErpManagerProfile& adjustments = add(L"Q77bkvpcdAdjustments.AdjustmentsManager",
                                      "{9962FC3D-B218-4D85-B4BD-0D3E79DD25C7}", "kvpcd003", 115);
    adjustments.load = 101;
    adjustments.loadArgs = {{A::TextRange, "cell"}, {A::DayRange, "date"}};
    adjustments.end = 121;
    adjustments.changeList = 132;

    ErpManagerProfile& orders = add(L"Q77bkvkanSalesOrders.SalesOrdersManager",
                                 "{B112B6E6-F967-4DBD-92CB-3BF16DFB0625}", "kvkan250", 115);
    orders.load = 108;
    orders.loadArgs = {{A::TextRange, "sono"}, {A::IntRange, "spno"}, {A::IgnoredInt, ""}};
    orders.end = 121;
    orders.changeList = 132;

    ErpManagerProfile& production = add(L"Q77bkvkanProductionKanbans.ProductionKanbansManager",
                                     "{2593BAF8-86F3-4AAE-8871-5CCE7E50ED89}", "kvkan120", 114);
    production.load = 101;
    production.loadArgs = {{A::TextRange, "kbid"}, {A::IntRange, "seqn"}};
    production.save = 120;
    production.lookups = {{102, {"kbid", "seqn"}, false, false, ""}};
    production.changeList = 132;
    production.check = 111;
    production.complete = 131;

    ErpManagerProfile& purchase = add(L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager",
                                   "{E5857A15-9CFF-4B8F-9D0A-4EB27A0F5A71}", "kvkan110", 114);
    purchase.load = 101;
    purchase.loadArgs = {{A::TextRange, "kbid"}, {A::IntRange, "seqn"}};
    purchase.end = 121;
    purchase.lookups = {{102, {"kbid", "seqn"}, false, false, ""}};
    purchase.periodChangeList = 133;
    purchase.periodChangeArgs = {{A::TextRange, "kbid"}, {A::IntRange, "seqn"}, {A::Period, ""}};

    ErpManagerProfile& schedules = add(L"Q77bkvpcdSchedules.SchedulesManager",
                                    "{7226BE6C-EB3A-4196-B3A7-D9A54D8F0325}", "kvpcd006", 116);
    schedules.load = 101;
    schedules.loadArgs = {{A::TextRange, "kbid"}, {A::IntRange, "kbsq"}, {A::IntRange, "sseq"}};
    schedules.save = 123;
    // The kanban's open schedule: the first one not completed.
    schedules.lookups = {{138, {"kbid", "kbsq"}, false, false, "t.cqua < t.squa"}};
    schedules.changeList = 134;
    schedules.check = 112;
    schedules.lineBalance = 104;
    schedules.registration = 110;
    schedules.registered = 124;

    ErpManagerProfile& history = add(L"Q77bkvpcdScheduleHistory.ScheduleHistoryManager",
                                  "{8E03BE8E-B85D-4F76-800D-72FF2B3656D6}", "erp_schedule_history", 114);
    history.load = 101;
    history.loadArgs = {{A::TextRangeNoCase, "kbid"},
                        {A::IntRange, "flln"},
                        {A::DayRange, "cdat"},
                        {A::IntRange, "sseq"},
                        {A::InstantRange, "cdat"}};
    history.end = 120;

    ErpManagerProfile& kanbanHistory = add(L"Q77bkvkanKanbanHistory.KanbanHistoryManager",
                                        "{F21F1DE7-C906-47C0-A27C-DEDC7BD0916D}", "erp_kanban_history", 115);
    kanbanHistory.lookups = {{102, {"kbid", "seqn"}, true, true, ""}};

    ErpManagerProfile& remarks =
        add(L"Q77bkvcomRemarks.RemarksManager", "{6D5A3301-F4EF-4E89-BD50-4AFA5A93D293}", "kvcom001", 118);
    remarks.load = 101;
    remarks.loadArgs = {{A::TextRange, "reco"}};
    remarks.end = 124;
    remarks.changeList = 135;

    ErpManagerProfile& serverDate =
        add(L"Q77bGENServerDate.ServerDateManager", "{C6E3322A-3EFF-4659-9102-290EC97FC089}", "", 114);
    serverDate.serverDate = 113;
    return profiles;
}

} // namespace

const ErpEntity& ErpManagerProfile::Entity() const
{
    static const ErpEntity none;
    const ErpEntity* entity = FindErpEntity(table);
    return entity != nullptr ? *entity : none;
}

const std::vector<ErpManagerProfile>& ErpManagerProfiles()
{
    static const std::vector<ErpManagerProfile> profiles = Build();
    return profiles;
}

const ErpManagerProfile* FindErpManagerProfile(std::wstring_view progId)
{
    for (const ErpManagerProfile& profile : ErpManagerProfiles())
    {
        if (EqualsIgnoringAsciiCase<wchar_t>(profile.progId, progId))
        {
            return &profile;
        }
    }
    return nullptr;
}
