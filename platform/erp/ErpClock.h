#pragma once

// The ERP's clock, kept in the database so that every writer (the tool, the managers' saves, the
// triggers) reads the same one: either fixed at an instant, stepped on by each server-time read, or the
// system clock shifted by an offset.

#include <cstdint>
#include <string>

class ErpDatabase;

struct ErpClockState
{
    bool fixed = false;
    int64_t fixedAt = 0; // seconds since 1970 UTC
    int64_t step = 1;    // seconds a server-time read moves a fixed clock on
    int64_t offset = 0;  // seconds added to the system clock
};

namespace ErpClock
{

// The clock's current instant as an SQL expression (the triggers' stamp).
std::string NowSql();

ErpClockState Read(ErpDatabase& db);
// The current instant, without stepping.
int64_t Now(ErpDatabase& db);
void SetFixed(ErpDatabase& db, int64_t at);
void SetStep(ErpDatabase& db, int64_t step);
void SetSystem(ErpDatabase& db, int64_t offset);

// The server time: read under the database's write lock, so that every change stamped before it is
// committed when it is answered. A fixed clock first moves on by its step; the instant it then shows
// is the answer.
int64_t ServerTime(ErpDatabase& db);

} // namespace ErpClock
