/*
 * Reads and sets the single erp_clock row (id 1) and derives the current instant from it. Fixed
 * mode answers the stored instant, and system mode answers the Unix time plus the offset. NowSql
 * gives this as a subquery, so the triggers and Now compute it the same way. ServerTime steps a
 * fixed clock and reads it inside one transaction.
 */
#include "erp/ErpClock.h"

#include "erp/ErpDatabase.h"

std::string ErpClock::NowSql()
{
    return "(SELECT CASE mode WHEN 'fixed' THEN fixed ELSE CAST(strftime('%s', 'now') AS INTEGER) + offset "
           "END"
           " FROM erp_clock WHERE id = 1)";
}

ErpClockState ErpClock::Read(ErpDatabase& db)
{
    ErpStatement statement = db.Prepare("SELECT mode, fixed, step, offset FROM erp_clock WHERE id = 1");
    ErpClockState state;
    // When there is no row, the defaults stand: system clock, step 1, offset 0.
    if (statement.Step())
    {
        state.fixed = statement.Text(0) == "fixed";
        state.fixedAt = statement.Int(1);
        state.step = statement.Int(2);
        state.offset = statement.Int(3);
    }
    return state;
}

int64_t ErpClock::Now(ErpDatabase& db)
{
    ErpStatement statement = db.Prepare("SELECT " + NowSql());
    statement.Step();
    return statement.Int(0);
}

void ErpClock::SetFixed(ErpDatabase& db, int64_t at)
{
    db.Prepare("UPDATE erp_clock SET mode = 'fixed', fixed = ? WHERE id = 1").Bind(1, at).Run();
}

void ErpClock::SetStep(ErpDatabase& db, int64_t step)
{
    db.Prepare("UPDATE erp_clock SET step = ? WHERE id = 1").Bind(1, step).Run();
}

void ErpClock::SetSystem(ErpDatabase& db, int64_t offset)
{
    db.Prepare("UPDATE erp_clock SET mode = 'system', offset = ? WHERE id = 1").Bind(1, offset).Run();
}

int64_t ErpClock::ServerTime(ErpDatabase& db)
{
    ErpTransaction transaction(db);
    // For example, with the clock fixed at 1000 and a step of 5, ServerTime answers 1005 and then
    // 1010. A system clock is left unchanged by this update.
    db.Exec("UPDATE erp_clock SET fixed = fixed + step WHERE id = 1 AND mode = 'fixed'");
    const int64_t now = Now(db);
    transaction.Commit();
    return now;
}
