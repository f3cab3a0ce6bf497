#pragma once

// One descriptor per ERP table: its code, its key, its columns with their SQL and automation types and
// the dispatch ids a record (and a change row) answers them by. The schema, the change-list triggers,
// the record objects, the managers' queries and the erpsim tool all read these, so they cannot
// disagree about a column.

#include "com/Unknown.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ErpKind
{
    Text,     // VT_BSTR
    Int,      // VT_I4
    Real,     // VT_R8
    Date,     // VT_BSTR "YYYY-MM-DD" or ""
    DateTime, // a date object; stored as "YYYY-MM-DD HH:MM:SS" UTC
    Hours,    // VT_R8 in hours; stored in the unit of the row's "tunt" (20 = minutes)
};

struct ErpColumn
{
    std::string name;
    ErpKind kind;
    // Getters on a record and on a change row (each answers as a method and as a property get).
    std::vector<DISPID> dispids;
    // Getters that only a change row has.
    std::vector<DISPID> rowDispids;
    // The value a column added to an existing table starts with (an SQL literal); empty: the kind's zero.
    std::string addDefault;
    // The highest key the server's queries ask for: a text bound in byte order, or a number.
    std::string bound;

    bool IsNumeric() const { return kind == ErpKind::Int || kind == ErpKind::Real || kind == ErpKind::Hours; }
    const char* SqlType() const;
    // The SQL literal a new row's column takes when the writer gives none.
    std::string ZeroLiteral() const;
};

// A record's setter: the column it writes and what the value must be. The value is pending on the
// manager until its check and save.
enum class ErpSetRule
{
    Text,          // any text
    Hold,          // 10 (on hold) or 20 (released)
    Number,        // any finite number
    NonNegative,   // a whole number, 0 or more
    Day,           // "YYYY-MM-DD", a real day
    OpenCompleted, // a number, 0 or more, on a record not completed yet
};

struct ErpSetter
{
    DISPID id;
    std::string column;
    ErpSetRule rule;
    bool answersStatus = false; // answers S_OK (also as the integer 0)
};

struct ErpEntity
{
    std::string table;    // ERP table code, e.g. "kvpsm001"
    std::string alias;    // the tool's name, e.g. "items"
    std::string kindName; // "item", "production kanban", ...
    std::vector<std::string> keys;
    std::vector<ErpColumn> columns;
    DISPID actionDispid = 0;    // a change row's action letter; 0: no change rows
    DISPID companionDispid = 0; // a change row's current record; 0: none read
    bool tracked = true;        // true: the change list follows the table
    std::vector<ErpSetter> setters = {};

    const ErpSetter* FindSetter(DISPID id) const;

    const ErpColumn* Find(std::string_view column) const;
    const ErpColumn& Column(std::string_view column) const; // throws std::logic_error when absent
    size_t IndexOf(std::string_view column) const;
    bool IsKey(std::string_view column) const;
    // "cell, date": the key columns as the SQL of an ORDER BY or of a row value, NULL read as zero;
    // only those from prmFirst up to (not including) prmEnd where these are given.
    std::string KeyExpression(const char* prefix = "", size_t prmFirst = 0, size_t prmEnd = SIZE_MAX) const;
    std::string ColumnList(const char* prefix = "") const;
};

// Every table, in the order the schema creates them: the thirteen plant tables, then the stand-in's
// own record tables (schedule history, kanban history).
const std::vector<ErpEntity>& ErpEntities();
// By table code or by the tool's alias; null when none.
const ErpEntity* FindErpEntity(std::string_view tableOrAlias);
