#pragma once
// The plant both capacity boards are tested on, with the board date 2024/03/04 (a Monday), and the
// golden-file comparison of their documents.
//
// C1: two flow lines from 2024/03/01, 25 % replenishment, 8 hours on 03/01, 03/04 and 03/05;
//     90 minutes of replenishment booked on flow line 1 on 03/04, 780 one-time minutes on flow line 2
//     on 03/05 (more than the one-time share of that day).
//   K1 replenishment, 10 of which 2 done, open schedule of 03/01: late on the board date;
//   K2 one-time, two open schedules on 03/04: shown once;
//   K3 completed (status 40), open schedules on 03/04 and 03/05 (the latter kept in minutes);
//   K4 on hold (reason "R&1"), 5 left, a schedule on 03/05; K5 on hold with nothing left.
// C2: data from 03/06 only, staffed from 03/07 only. C3: no dated data at all.

#include "model/tests/support/BoardClock.h"
#include "model/tests/support/TestDatabase.h"
#include "model/tests/support/TestPlant.h"
#include "program/tests/DocumentAnswer.h"

#include "model/PDProductionCell.h"

#include "halcyn/HCString.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

inline TestPlant CapacityBoardPlant()
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B");
    plant.ReasonCode(L"R&1", L"Parts & tools ").ReasonCode(L"P1", L"Rush");
    plant.Calendar(L"CAL").Calendar(L"CAL2").Calendar(L"CAL3");
    for (const wchar_t* day : {L"2024/03/01", L"2024/03/04", L"2024/03/05"})
        plant.CalendarLine(L"CAL", day, 8);
    plant.CalendarLine(L"CAL2", L"2024/03/06", 8).CalendarLine(L"CAL2", L"2024/03/07", 8);

    plant.MixedCell(L"C1", L"CAL").Staffing(L"C1", 2, 4, L"2024/03/01", nullptr, 25);
    plant.LineBalance(L"C1", L"LB2", 2, 6, 30);
    plant.lineBalances.back().isDefault = true;
    plant.MixedCell(L"C2", L"CAL2").Staffing(L"C2", 1, 2, L"2024/03/07", nullptr, 50);
    plant.MixedCell(L"C3", L"CAL3");

    auto schedule = [&](const wchar_t* prmKanban, const wchar_t* prmDate, double prmQuantity,
                        int32_t prmFlowLine, double prmDuration, int32_t prmUnit, double prmSequence)
    {
        plant.Schedule(prmKanban, 1, prmDate, prmQuantity, L"LB2");
        TestScheduleRow& row = plant.schedules.back();
        row.sequenceNumber = static_cast<int16_t>(plant.schedules.size());
        row.flowLine = prmFlowLine;
        row.duration = prmDuration;
        row.timeUnit = prmUnit;
        row.productionOrderNumber = prmSequence;
    };
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Quantity(10, 2);
    plant.productionKanbans.back().salesOrderPriority = L"P1";
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/01");
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/05");
    schedule(L"K1", L"2024/03/01", 10, 1, 90, PD_MINUTES, 1);

    plant.ProductionKanban(L"K2", 1, L"B", L"C1").OneTime().Quantity(4).Status(PD_KANBAN_IN_PROCESS);
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/06");
    schedule(L"K2", L"2024/03/04", 2, 2, 1.5, PD_HOURS, 2.5);
    schedule(L"K2", L"2024/03/04", 2, 2, 30, PD_MINUTES, 3);

    plant.ProductionKanban(L"K3", 1, L"A", L"C1").Quantity(5).Status(PD_KANBAN_COMPLETED);
    schedule(L"K3", L"2024/03/04", 3, 1, 0.5, PD_HOURS, 4);
    schedule(L"K3", L"2024/03/05", 2, 1, 15, PD_MINUTES, 1);

    plant.ProductionKanban(L"K4 ", 1, L"B", L"C1").Quantity(6, 1).OnHold(L"R&1");
    plant.productionKanbans.back().startDate = TestDate(L"2024/03/01");
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/01");
    schedule(L"K4 ", L"2024/03/05", 6, 0, 0.75, PD_HOURS, 0);

    plant.ProductionKanban(L"K5", 1, L"A", L"C1").Quantity(3, 3).OnHold(L"R&1");
    return plant;
}

// The plant loaded on its board date, with the bookings of C1, which the back ends bring in after
// loading.
class CapacityBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PDProductionCell* cellP = db_->FindProductionCell(L"C1");
        cellP->AddComplDurationInMinutes(TestDate(L"2024/03/04"), 90, PD_REPLENISHMENT, 1, false);
        cellP->AddComplDurationInMinutes(TestDate(L"2024/03/05"), 780, PD_ONE_TIME, 2, false);
    }

    BoardClock clock_{L"2024/03/04"};
    std::unique_ptr<TestDatabase> db_ = CapacityBoardPlant().Load();
};

inline pugi::xml_document ParseBoard(const std::wstring& prmXml)
{
    pugi::xml_document document;
    EXPECT_TRUE(ParseDocument(document, prmXml)) << HCString(prmXml).ToUtf8();
    return document;
}
