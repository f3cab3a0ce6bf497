/*
 * Describes each ERP table the library serves: its SQL table name, alias, descriptive name, key
 * columns, typed columns with their dispatch ids, row ids and property setters. Build makes the
 * list once, ErpEntities caches it in a function-local static, and the lookups search it linearly.
 * The helpers produce SQL fragments: column lists with a prefix, and key expressions that replace
 * a null key with that column's zero literal.
 */
#include "erp/ErpEntity.h"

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

#include <stdexcept>

namespace
{

using K = ErpKind;
namespace D = ErpDispid;

// Arguments are name, kind, the property ids that answer the column, an optional literal that
// ZeroLiteral returns instead of the kind's zero, and an optional bound. A column with no ids is
// not reached by any id.
ErpColumn C(std::string name, ErpKind kind, std::vector<DISPID> dispids, std::string addDefault = {},
            std::string bound = {})
{
    return ErpColumn{std::move(name), kind, std::move(dispids), {}, std::move(addDefault), std::move(bound)};
}

// A key column whose change row also answers it under further (property-get) ids.
ErpColumn RowC(std::string name, ErpKind kind, std::vector<DISPID> dispids, std::vector<DISPID> rowDispids,
               std::string bound)
{
    // addDefault is left empty, so a RowC column's zero literal comes from its kind.
    return ErpColumn{std::move(name), kind, std::move(dispids), std::move(rowDispids), {}, std::move(bound)};
}

// Bound texts of repeated 'z', 3, 4, 5, 9, 12 or 47 characters long, given to key columns. For
// example, ccal uses z4, cell uses z9, kbid uses z12 and item uses z47. seqMax is the bound of the
// integer sequence keys.
const std::string z4 = "zzzz";
const std::string z3 = "zzz";
const std::string z5 = "zzzzz";
const std::string z9 = "zzzzzzzzz";
const std::string z12 = "zzzzzzzzzzzz";
const std::string z47(47, 'z');
const std::string seqMax = "32767";

// Entities are positional aggregates: table, alias, descriptive name, keys, columns, then the
// RowAction and RowCompanion ids. This push order is the order ErpEntities returns and
// FindErpEntity searches.
std::vector<ErpEntity> Build()
{
    std::vector<ErpEntity> all;
    // icty has no ids, so it is not reached by any id; its zero literal is "20".
    all.push_back({"kvpsm001",
                   "items",
                   "item",
                   {"item"},
                   {C("item", K::Text, {D::Items::item}, {}, z47), C("dsca", K::Text, {D::Items::dsca}),
                    C("kitm", K::Int, {D::Items::kitm}), C("cwar", K::Text, {D::Items::cwar}),
                    C("ldtm", K::Real, {D::Items::ldtm}), C("tunt", K::Int, {D::Items::tunt}),
                    C("icty", K::Int, {}, "20")},
                   D::Items::RowAction,
                   D::Items::RowCompanion});
    // Calendars pass 0 as the companion id.
    all.push_back({"kvcom010",
                   "calendars",
                   "calendar",
                   {"ccal"},
                   {C("ccal", K::Text, {D::Calendars::ccal}, {}, z4)},
                   D::Calendars::RowAction,
                   0});
    // The key is ccal plus date, and the date key has no bound.
    all.push_back(
        {"kvcom011",
         "calendar-lines",
         "calendar line",
         {"ccal", "date"},
         {C("ccal", K::Text, {D::CalendarLines::ccal}, {}, z4), C("date", K::Date, {D::CalendarLines::date}),
          C("whrs", K::Real, {D::CalendarLines::whrs})},
         D::CalendarLines::RowAction,
         D::CalendarLines::RowCompanion});
    all.push_back(
        {"kvpcd001",
         "cells",
         "production cell",
         {"cell"},
         {C("cell", K::Text, {D::ProductionCells::cell}, {}, z9),
          C("dsca", K::Text, {D::ProductionCells::dsca}), C("ctyp", K::Int, {D::ProductionCells::ctyp}),
          C("ccal", K::Text, {D::ProductionCells::ccal}), C("sflt", K::Real, {D::ProductionCells::sflt}),
          C("tunt", K::Int, {D::ProductionCells::tunt}, "20"), C("addc", K::Int, {D::ProductionCells::addc})},
         D::ProductionCells::RowAction,
         D::ProductionCells::RowCompanion});
    // A three-part key; its integer seqn is bounded by seqMax.
    all.push_back(
        {"kvpcd004",
         "cell-assignments",
         "cell assignment",
         {"cell", "item", "seqn"},
         {C("cell", K::Text, {D::CellAssignments::cell}, {}, z9),
          C("item", K::Text, {D::CellAssignments::item}, {}, z47),
          C("seqn", K::Int, {D::CellAssignments::seqn}, {}, seqMax),
          C("efdt", K::Date, {D::CellAssignments::efdt}), C("exdt", K::Date, {D::CellAssignments::exdt}),
          C("stme", K::Real, {D::CellAssignments::stme}), C("tunt", K::Int, {D::CellAssignments::tunt})},
         D::CellAssignments::RowAction,
         D::CellAssignments::RowCompanion});
    all.push_back(
        {"kvpcd005",
         "line-balances",
         "line balance",
         {"cell", "item", "lbid"},
         {C("cell", K::Text, {D::LineBalanceInfo::cell}, {}, z9),
          C("item", K::Text, {D::LineBalanceInfo::item}, {}, z47),
          C("lbid", K::Text, {D::LineBalanceInfo::lbid}, {}, z5),
          C("efdt", K::Date, {D::LineBalanceInfo::efdt}), C("exdt", K::Date, {D::LineBalanceInfo::exdt}),
          C("dflb", K::Int, {D::LineBalanceInfo::dflb}), C("takt", K::Real, {D::LineBalanceInfo::takt}),
          C("cycl", K::Real, {D::LineBalanceInfo::cycl}), C("tunt", K::Int, {D::LineBalanceInfo::tunt}),
          C("nofp", K::Int, {D::LineBalanceInfo::nofp})},
         D::LineBalanceInfo::RowAction,
         D::LineBalanceInfo::RowCompanion});
    // The alias and the descriptive name are the same text, "resources".
    all.push_back(
        {"kvpcd002",
         "resources",
         "resources",
         {"cell", "seqn"},
         {C("cell", K::Text, {D::Resources::cell}, {}, z9),
          C("seqn", K::Int, {D::Resources::seqn}, {}, seqMax), C("efdt", K::Date, {D::Resources::efdt}),
          C("exdt", K::Date, {D::Resources::exdt}), C("nofl", K::Int, {D::Resources::nofl}),
          C("noop", K::Int, {D::Resources::noop}), C("perc", K::Real, {D::Resources::perc})},
         D::Resources::RowAction,
         D::Resources::RowCompanion});
    // The keys use RowC, so the change row answers cell and date under RowCell and RowDate as
    // well.
    all.push_back({"kvpcd003",
                   "adjustments",
                   "adjustment",
                   {"cell", "date"},
                   {RowC("cell", K::Text, {D::Adjustments::cell}, {D::Adjustments::RowCell}, z9),
                    RowC("date", K::Date, {D::Adjustments::date}, {D::Adjustments::RowDate}, {}),
                    C("adty", K::Int, {D::Adjustments::adty}), C("dutn", K::Real, {D::Adjustments::dutn}),
                    C("tunt", K::Int, {D::Adjustments::tunt})},
                   D::Adjustments::RowAction,
                   D::Adjustments::RowCompanion});
    all.push_back(
        {"kvkan250",
         "sales-orders",
         "sales-order line",
         {"sono", "spno"},
         {C("sono", K::Text, {D::SalesOrders::sono}, {}, z9),
          C("spno", K::Int, {D::SalesOrders::spno}, {}, seqMax), C("ddat", K::Date, {D::SalesOrders::ddat})},
         D::SalesOrders::RowAction,
         D::SalesOrders::RowCompanion});
    // Two ids each answer reco and dsca; either id reaches the same column.
    all.push_back({"kvcom001",
                   "remarks",
                   "remark",
                   {"reco"},
                   {C("reco", K::Text, {D::Remarks::reco, D::Remarks::recoSecond}, {}, z3),
                    C("dsca", K::Text, {D::Remarks::dsca, D::Remarks::dscaSecond}),
                    C("rtyp", K::Int, {D::Remarks::rtyp}, "20")},
                   D::Remarks::RowAction,
                   D::Remarks::RowCompanion});
    // Literals such as "''" for rldt, prio and cpdt and "0" for qtcp are what ZeroLiteral returns
    // for those columns.
    all.push_back({"kvkan120",
                   "production-kanbans",
                   "production kanban",
                   {"kbid", "seqn"},
                   {C("kbid", K::Text, {D::ProductionKanbans::kbid}, {}, z12),
                    C("seqn", K::Int, {D::ProductionKanbans::seqn}, {}, seqMax),
                    C("item", K::Text, {D::ProductionKanbans::item}),
                    C("orno", K::Text, {D::ProductionKanbans::orno}),
                    C("orpo", K::Int, {D::ProductionKanbans::orpo}),
                    C("cwar", K::Text, {D::ProductionKanbans::cwar}),
                    C("kbqt", K::Real, {D::ProductionKanbans::kbqt}),
                    C("stdt", K::Date, {D::ProductionKanbans::stdt}),
                    C("endt", K::Date, {D::ProductionKanbans::endt}),
                    C("cell", K::Text, {D::ProductionKanbans::cell}),
                    C("rldt", K::DateTime, {D::ProductionKanbans::rldt}, "''"),
                    C("kbst", K::Int, {D::ProductionKanbans::kbst}),
                    C("reco", K::Text, {D::ProductionKanbans::reco}),
                    C("prio", K::Text, {D::ProductionKanbans::prio}, "''"),
                    C("pkid", K::Text, {D::ProductionKanbans::pkid}),
                    C("pksq", K::Int, {D::ProductionKanbans::pksq}),
                    C("type", K::Int, {D::ProductionKanbans::type}),
                    C("kbct", K::Int, {D::ProductionKanbans::kbct}),
                    C("qtcp", K::Real, {D::ProductionKanbans::qtcp}, "0"),
                    C("hold", K::Int, {D::ProductionKanbans::hold}),
                    C("cpdt", K::DateTime, {D::ProductionKanbans::cpdt}, "''")},
                   D::ProductionKanbans::RowAction,
                   D::ProductionKanbans::RowCompanion});
    // all.back() attaches the setters to the entity just pushed: SetReco writes reco under the
    // Text rule, and SetHold writes hold under the Hold rule.
    all.back().setters = {{D::ProductionKanbans::SetReco, "reco", ErpSetRule::Text},
                          {D::ProductionKanbans::SetHold, "hold", ErpSetRule::Hold}};
    // Unlike the other sequence keys, this seqn is bounded by "999" rather than seqMax.
    all.push_back({"kvkan110",
                   "purchase-kanbans",
                   "purchase kanban",
                   {"kbid", "seqn"},
                   {C("kbid", K::Text, {D::PurchaseKanbans::kbid}, {}, z12),
                    C("seqn", K::Int, {D::PurchaseKanbans::seqn}, {}, "999"),
                    C("item", K::Text, {D::PurchaseKanbans::item}),
                    C("orno", K::Text, {D::PurchaseKanbans::orno}, "''"),
                    C("pono", K::Int, {D::PurchaseKanbans::pono}, "0"),
                    C("cwar", K::Text, {D::PurchaseKanbans::cwar}),
                    C("kbqt", K::Real, {D::PurchaseKanbans::kbqt}),
                    C("stdt", K::Date, {D::PurchaseKanbans::stdt}),
                    C("endt", K::Date, {D::PurchaseKanbans::endt}),
                    C("akdt", K::Date, {D::PurchaseKanbans::akdt}),
                    C("esdt", K::Date, {D::PurchaseKanbans::esdt}),
                    C("rcqt", K::Real, {D::PurchaseKanbans::rcqt}, "0"),
                    C("akqt", K::Real, {D::PurchaseKanbans::akqt}, "0"),
                    C("shqt", K::Real, {D::PurchaseKanbans::shqt}, "0"),
                    C("rldt", K::DateTime, {D::PurchaseKanbans::rldt}),
                    C("rcdt", K::DateTime, {D::PurchaseKanbans::rcdt}),
                    C("bpid", K::Text, {D::PurchaseKanbans::bpid}),
                    C("kbst", K::Int, {D::PurchaseKanbans::kbst}),
                    C("reco", K::Text, {D::PurchaseKanbans::reco}),
                    C("prio", K::Text, {D::PurchaseKanbans::prio}, "''"),
                    C("pkid", K::Text, {D::PurchaseKanbans::pkid}),
                    C("pksq", K::Int, {D::PurchaseKanbans::pksq}),
                    C("type", K::Int, {D::PurchaseKanbans::type}),
                    C("kbct", K::Int, {D::PurchaseKanbans::kbct}),
                    C("supt", K::Text, {D::PurchaseKanbans::supt}, "''"),
                    C("puor", K::Text, {D::PurchaseKanbans::puor}),
                    C("puno", K::Int, {D::PurchaseKanbans::puno})},
                   D::PurchaseKanbans::RowAction,
                   D::PurchaseKanbans::RowCompanion});
    // dutn is of kind Hours, which SqlType stores as REAL; tunt has no ids, and flln has two.
    all.push_back({"kvpcd006",
                   "schedules",
                   "schedule",
                   {"kbid", "kbsq", "sseq"},
                   {C("kbid", K::Text, {D::Schedules::kbid}, {}, z12),
                    C("kbsq", K::Int, {D::Schedules::kbsq}, {}, seqMax),
                    C("sseq", K::Int, {D::Schedules::sseq}, {}, seqMax),
                    C("sdat", K::Date, {D::Schedules::sdat}), C("cell", K::Text, {D::Schedules::cell}),
                    C("lbid", K::Text, {D::Schedules::lbid}), C("dutn", K::Hours, {D::Schedules::dutn}),
                    C("tunt", K::Int, {}), C("flln", K::Int, {D::Schedules::flln, D::Schedules::fllnSecond}),
                    C("pono", K::Real, {D::Schedules::pono}), C("squa", K::Real, {D::Schedules::squa}),
                    C("cqua", K::Real, {D::Schedules::cqua})},
                   D::Schedules::RowAction,
                   D::Schedules::RowCompanion});
    // Of these setters, only SetPono sets the fourth ErpSetter field to true.
    all.back().setters = {{D::Schedules::SetPono, "pono", ErpSetRule::Number, true},
                          {D::Schedules::SetFlln, "flln", ErpSetRule::NonNegative},
                          {D::Schedules::SetSdat, "sdat", ErpSetRule::Day},
                          {D::Schedules::SetCqua, "cqua", ErpSetRule::OpenCompleted}};
    // The stand-in's own record tables: written by the tool and the triggers, not followed by the change
    // list.
    ErpEntity history{"erp_schedule_history",
                      "schedule-history",
                      "schedule history",
                      {"id"},
                      {C("id", K::Int, {}), C("cell", K::Text, {D::ScheduleHistory::cell}, {}, z9),
                       C("kbid", K::Text, {D::ScheduleHistory::kbid}, {}, z12),
                       C("kbsq", K::Int, {D::ScheduleHistory::kbsq}, {}, seqMax),
                       C("sseq", K::Int, {}, {}, seqMax), C("flln", K::Int, {D::ScheduleHistory::flln}),
                       C("dutn", K::Real, {D::ScheduleHistory::dutn}),
                       C("cdat", K::DateTime, {D::ScheduleHistory::cdat, D::ScheduleHistory::cdatObject})},
                      0,
                      0};
    // tracked is set after the aggregate, whose two zero arguments leave the history table with no
    // row action or companion id; id is reached by no id, and cdat by two.
    history.tracked = false;
    all.push_back(history);
    ErpEntity kanbanHistory{"erp_kanban_history",
                            "kanban-history",
                            "kanban history",
                            {"id"},
                            {C("id", K::Int, {}), C("kbid", K::Text, {}, {}, z12),
                             C("seqn", K::Int, {}, {}, seqMax), C("ktyp", K::Int, {D::KanbanHistory::ktyp}),
                             C("stamp", K::DateTime, {})},
                            0,
                            0};
    // Of the kanban history columns, only ktyp is reached by an id.
    kanbanHistory.tracked = false;
    all.push_back(kanbanHistory);
    return all;
}

} // namespace

// Int maps to INTEGER, Real and Hours to REAL, and Text, Date, DateTime and any other kind to
// TEXT, so dates are stored as text.
const char* ErpColumn::SqlType() const
{
    switch (kind)
    {
    case ErpKind::Int:
        return "INTEGER";
    case ErpKind::Real:
    case ErpKind::Hours:
        return "REAL";
    default:
        return "TEXT";
    }
}

std::string ErpColumn::ZeroLiteral() const
{
    // An explicit addDefault wins; for example, items' icty returns "20" whatever its kind.
    if (!addDefault.empty())
    {
        return addDefault;
    }
    return IsNumeric() ? "0" : "''";
}

const ErpColumn* ErpEntity::Find(std::string_view column) const
{
    // Linear and case-sensitive on the exact name; null when the column is absent.
    for (const ErpColumn& c : columns)
    {
        if (c.name == column)
        {
            return &c;
        }
    }
    return nullptr;
}

const ErpSetter* ErpEntity::FindSetter(DISPID id) const
{
    // Null when no setter has that id; an entity without setters always answers null.
    for (const ErpSetter& setter : setters)
    {
        if (setter.id == id)
        {
            return &setter;
        }
    }
    return nullptr;
}

const ErpColumn& ErpEntity::Column(std::string_view column) const
{
    const ErpColumn* found = Find(column);
    if (found == nullptr)
    {
        // A missing column throws logic_error rather than ComError; inside a member's work, Invoke
        // reports it as E_FAIL with this text.
        throw std::logic_error("no column " + std::string(column) + " in " + table);
    }
    return *found;
}

size_t ErpEntity::IndexOf(std::string_view column) const
{
    // The pointer difference is the column's position in columns; an absent name throws, as Column
    // does.
    return static_cast<size_t>(&Column(column) - columns.data());
}

bool ErpEntity::IsKey(std::string_view column) const
{
    for (const std::string& key : keys)
    {
        if (key == column)
        {
            return true;
        }
    }
    return false;
}

// Covers keys from prmFirst up to but not including prmEnd, clipped to the key count. For example,
// cell-assignments with prefix "a.", prmFirst 0 and prmEnd 2 gives ifnull(a.cell, …),
// ifnull(a.item, …), each second argument being that key's ZeroLiteral. A prmFirst at or beyond
// prmEnd gives empty text.
std::string ErpEntity::KeyExpression(const char* prefix, size_t prmFirst, size_t prmEnd) const
{
    std::string text;
    for (size_t i = prmFirst; i < keys.size() && i < prmEnd; ++i)
    {
        const std::string& key = keys[i];
        if (!text.empty())
        {
            text += ", ";
        }
        text += "ifnull(" + std::string(prefix) + key + ", " + Column(key).ZeroLiteral() + ")";
    }
    return text;
}

// Every column in declaration order with the prefix in front; for example, calendars with prefix
// "t." gives "t.ccal".
std::string ErpEntity::ColumnList(const char* prefix) const
{
    std::string text;
    for (const ErpColumn& c : columns)
    {
        if (!text.empty())
        {
            text += ", ";
        }
        text += prefix + c.name;
    }
    return text;
}

const std::vector<ErpEntity>& ErpEntities()
{
    // Built on the first call; a function-local static is initialised once even under concurrent
    // first calls, and references into it stay valid for the rest of the program.
    static const std::vector<ErpEntity> all = Build();
    return all;
}

const ErpEntity* FindErpEntity(std::string_view tableOrAlias)
{
    for (const ErpEntity& entity : ErpEntities())
    {
        // Matches the SQL table name or the alias exactly, so "kvcom010" and "calendars" find the
        // same entity; the first match in build order wins.
        if (entity.table == tableOrAlias || entity.alias == tableOrAlias)
        {
            return &entity;
        }
    }
    return nullptr;
}
