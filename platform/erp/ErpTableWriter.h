#pragma once

// Rows of the ERP tables read and written by column name and text value, as other ERP users change
// them: values are converted by the column's kind and bound, columns are checked against the
// descriptors. After every write the ERP's own rules are checked on the row: an order number is empty
// exactly when its position is 0, no write gives a kanban a second open schedule (completed <
// scheduled quantity), whichever column does it (the quantities, or the key that moves a schedule onto
// another kanban), and keys stay within the bounds the server's queries use. A
// refused write throws ComError E_INVALIDARG; the caller's transaction then rolls back.

#include "erp/ErpValue.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ErpDatabase;

using ErpAssignments = std::vector<std::pair<std::string, std::string>>;
// Values already in the column's stored form (the managers' own writes).
using ErpValueAssignments = std::vector<std::pair<std::string, ErpValue>>;

// The rules checked after a write: all of them, or all but the open schedules of a kanban, for a
// write of several rows that checks those itself over the whole (CheckOpenSchedules).
enum class ErpRowRules
{
    All,
    ButOpenSchedules
};

namespace ErpTableWriter
{

// Key texts in the order of the entity's keys.
std::optional<ErpRow> Get(ErpDatabase& db, const ErpEntity& entity, const std::vector<std::string>& key);
std::vector<ErpRow> List(ErpDatabase& db, const ErpEntity& entity);
// Columns not given take their kind's zero; an "id" key not given is the next one.
ErpRow Insert(ErpDatabase& db, const ErpEntity& entity, const ErpAssignments& values);
ErpRow Update(ErpDatabase& db, const ErpEntity& entity, const std::vector<std::string>& key,
              const ErpAssignments& values);
void Delete(ErpDatabase& db, const ErpEntity& entity, const std::vector<std::string>& key);
// The same with stored values; the row to update is named by the key columns of `keyRow`.
ErpRow InsertValues(ErpDatabase& db, const ErpEntity& entity, const ErpValueAssignments& values,
                    ErpRowRules rules = ErpRowRules::All);
ErpRow UpdateValues(ErpDatabase& db, const ErpEntity& entity, const ErpRow& keyRow,
                    const ErpValueAssignments& values, ErpRowRules rules = ErpRowRules::All);
// The row with the key columns of `keyRow`, as it is now.
std::optional<ErpRow> Current(ErpDatabase& db, const ErpEntity& entity, const ErpRow& keyRow);

// The open schedules of the kanban (kbid, kbsq) now.
int64_t OpenSchedules(ErpDatabase& db, const ErpValue& kbid, const ErpValue& kbsq);
// Refuses (ComError E_INVALIDARG) more than one open schedule of the kanban now, unless it had at
// least as many `before` the write.
void CheckOpenSchedules(ErpDatabase& db, const ErpValue& kbid, const ErpValue& kbsq, int64_t before);

// A text as the column stores it (a number for numeric columns, a day or a date-time in its stored
// form); ComError E_INVALIDARG when it does not fit.
ErpValue Convert(const ErpColumn& column, const std::string& text);
// "name=value" for every column, in the entity's order.
std::string Describe(const ErpEntity& entity, const ErpRow& row);

} // namespace ErpTableWriter
