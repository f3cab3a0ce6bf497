/*
 * Completes a production kanban when the planner reports it. The row is read from kvkan120 inside
 * one ErpTransaction and checked in a fixed order. Its status, its accumulated completed quantity
 * and its complete date-time are then written, and its kvpcd006 schedule rows whose cqua is below
 * squa are deleted. A refusal returns its message before Commit.
 */
#include "erp/ErpKanbanWrites.h"

#include "erp/ErpClock.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpEntity.h"
#include "erp/ErpTableWriter.h"
#include "erp/ErpTime.h"

#include <cmath>

namespace
{

constexpr int64_t completedStatus = 40;
constexpr int64_t onHold = 10;

} // namespace

std::string ErpKanbanWrites::Complete(ErpDatabase& db, const std::string& kbid, int32_t seqn, double quantity,
                                      int32_t status)
{
    const ErpEntity& kanbans = *FindErpEntity("kvkan120");
    const std::string name = "the production kanban " + kbid + ":" + std::to_string(seqn);
    ErpTransaction transaction(db);
    // Both key parts are passed as text, so seqn 7 is looked up as "7".
    const std::optional<ErpRow> kanban = ErpTableWriter::Get(db, kanbans, {kbid, std::to_string(seqn)});
    if (!kanban)
    {
        return name + " does not exist";
    }
    // The row's own state is checked before the arguments, so an unknown or held kanban is
    // reported even when the status is also wrong.
    if (ErpValueInt((*kanban)[kanbans.IndexOf("kbst")]) == completedStatus)
    {
        return name + " is completed already";
    }
    if (ErpValueInt((*kanban)[kanbans.IndexOf("hold")]) == onHold)
    {
        return name + " is on hold";
    }
    if (status != completedStatus)
    {
        return "a kanban is completed with the status 40, not " + std::to_string(status);
    }
    // isfinite turns away NaN and both infinities; -0.0 passes because it is not below 0.
    if (!std::isfinite(quantity) || quantity < 0)
    {
        return "the completed quantity " + ErpValueText(quantity) + " of " + name + " is not 0 or more";
    }
    // The quantity is what was made since the last booking: it adds to what was completed before.
    const double done = ErpValueReal((*kanban)[kanbans.IndexOf("qtcp")]) + quantity;
    ErpTableWriter::UpdateValues(
        db, kanbans, *kanban,
        {{"kbst", completedStatus}, {"qtcp", done}, {"cpdt", ErpTime::FormatStored(ErpClock::Now(db))}});
    // Each deleted schedule leaves its own row in the change list.
    db.Prepare("DELETE FROM kvpcd006 WHERE kbid = ? AND kbsq = ? AND cqua < squa")
        .Bind(1, kbid)
        .Bind(2, int64_t{seqn})
        .Run();
    // The commit covers both the update and the deletion. For example, a schedule with cqua 3 and
    // squa 5 is deleted, while one with cqua 5 and squa 5 is kept.
    transaction.Commit();
    return {};
}
