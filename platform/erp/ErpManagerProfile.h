#pragma once

// What each manager component answers: its ProgID and CLSID, its table, and the dispatch ids of its
// BusComponent call, load query (with the shape of its arguments), end-of-read call, lookups by key,
// change-list calls and writes. One generic manager (ErpManager) serves them all.

#include "erp/ErpEntity.h"

#include <string>
#include <vector>

enum class ErpArgKind
{
    TextRange,       // two texts, inclusive, byte order
    TextRangeNoCase, // two texts, inclusive, compared without regard to case
    IntRange,        // two integers, inclusive
    DayRange,        // two day texts, inclusive, on the column's day
    InstantRange,    // two date objects, inclusive, on the column's date-time
    Period,          // two date objects: a change list's [from, to)
    IgnoredInt,      // an integer the query does not use
    IgnoredObject,   // an object the query does not use
};

struct ErpQueryArg
{
    ErpArgKind kind;
    std::string column;
};

// A lookup: the columns given, in order, and what else picks the one record.
struct ErpLookup
{
    DISPID id = 0;
    std::vector<std::string> columns;
    bool ignoresDate = false; // a trailing date object, not used
    bool latest = false;      // the newest row (highest key) rather than the lowest
    std::string condition;    // further SQL on the row `t`, of our own
};

struct ErpManagerProfile
{
    std::wstring progId;
    std::string clsid;
    std::string table;
    DISPID busComponent = 0;
    DISPID load = 0;
    std::vector<ErpQueryArg> loadArgs;
    DISPID end = 0;
    std::vector<ErpLookup> lookups;
    DISPID changeList = 0; // (table code, criteria object)
    DISPID periodChangeList = 0;
    std::vector<ErpQueryArg> periodChangeArgs;
    DISPID serverDate = 0; // the server-date manager's only call
    // Writes: the check and the save of the records' pending edits (the save also ends a load walk),
    // a kanban's completion, the line-balance choice, and the registration of schedule records with
    // the enumeration that answers them.
    DISPID check = 0;
    DISPID save = 0;
    DISPID complete = 0;
    DISPID lineBalance = 0;
    DISPID registration = 0;
    DISPID registered = 0;

    const ErpEntity& Entity() const;
};

const std::vector<ErpManagerProfile>& ErpManagerProfiles();
const ErpManagerProfile* FindErpManagerProfile(std::wstring_view progId);
