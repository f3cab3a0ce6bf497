#include "erp/ErpEntity.h"

#include <stdexcept>

namespace
{

using K = ErpKind;

ErpColumn C(std::string name, ErpKind kind, std::vector<DISPID> dispids, std::string addDefault = {},
            std::string bound = {})
{
    return ErpColumn{std::move(name), kind, std::move(dispids), {}, std::move(addDefault), std::move(bound)};
}

// A key column whose change row also answers it under further (property-get) ids.
ErpColumn RowC(std::string name, ErpKind kind, std::vector<DISPID> dispids, std::vector<DISPID> rowDispids,
               std::string bound)
{
    return ErpColumn{std::move(name), kind, std::move(dispids), std::move(rowDispids), {}, std::move(bound)};
}

const std::string z4 = "zzzz";
const std::string z3 = "zzz";
const std::string z5 = "zzzzz";
const std::string z9 = "zzzzzzzzz";
const std::string z12 = "zzzzzzzzzzzz";
const std::string z47(47, 'z');
const std::string seqMax = "32767";

std::vector<ErpEntity> Build()
{
    std::vector<ErpEntity> all;
    all.push_back({"kvpsm001",
                   "items",
                   "item",
                   {"item"},
                   {C("item", K::Text, {144}, {}, z47), C("dsca", K::Text, {173}), C("kitm", K::Int, {116}),
                    C("cwar", K::Text, {166}), C("ldtm", K::Real, {169}), C("tunt", K::Int, {151}),
                    C("icty", K::Int, {}, "20")},
                   147,
                   176});
    all.push_back(
        {"kvcom010", "calendars", "calendar", {"ccal"}, {C("ccal", K::Text, {109}, {}, z4)}, 110, 0});
    all.push_back({"kvcom011",
                   "calendar-lines",
                   "calendar line",
                   {"ccal", "date"},
                   {C("ccal", K::Text, {115}, {}, z4), C("date", K::Date, {118}), C("whrs", K::Real, {147})},
                   121,
                   110});
    all.push_back({"kvpcd001",
                   "cells",
                   "production cell",
                   {"cell"},
                   {C("cell", K::Text, {146}, {}, z9), C("dsca", K::Text, {136}), C("ctyp", K::Int, {108}),
                    C("ccal", K::Text, {117}), C("sflt", K::Real, {104}), C("tunt", K::Int, {124}, "20"),
                    C("addc", K::Int, {120})},
                   122,
                   147});
    all.push_back({"kvpcd004",
                   "cell-assignments",
                   "cell assignment",
                   {"cell", "item", "seqn"},
                   {C("cell", K::Text, {139}, {}, z9), C("item", K::Text, {119}, {}, z47),
                    C("seqn", K::Int, {111}, {}, seqMax), C("efdt", K::Date, {124}),
                    C("exdt", K::Date, {121}), C("stme", K::Real, {138}), C("tunt", K::Int, {122})},
                   120,
                   140});
    all.push_back({"kvpcd005",
                   "line-balances",
                   "line balance",
                   {"cell", "item", "lbid"},
                   {C("cell", K::Text, {151}, {}, z9), C("item", K::Text, {125}, {}, z47),
                    C("lbid", K::Text, {108}, {}, z5), C("efdt", K::Date, {130}), C("exdt", K::Date, {127}),
                    C("dflb", K::Int, {135}), C("takt", K::Real, {147}), C("cycl", K::Real, {122}),
                    C("tunt", K::Int, {128}), C("nofp", K::Int, {123})},
                   126,
                   109});
    all.push_back({"kvpcd002",
                   "resources",
                   "resources",
                   {"cell", "seqn"},
                   {C("cell", K::Text, {143}, {}, z9), C("seqn", K::Int, {113}, {}, seqMax),
                    C("efdt", K::Date, {128}), C("exdt", K::Date, {127}), C("nofl", K::Int, {145}),
                    C("noop", K::Int, {146}), C("perc", K::Real, {114})},
                   124,
                   142});
    all.push_back({"kvpcd003",
                   "adjustments",
                   "adjustment",
                   {"cell", "date"},
                   {RowC("cell", K::Text, {132}, {113}, z9), RowC("date", K::Date, {114}, {101}, {}),
                    C("adty", K::Int, {125}), C("dutn", K::Real, {124}), C("tunt", K::Int, {117})},
                   116,
                   115});
    all.push_back(
        {"kvkan250",
         "sales-orders",
         "sales-order line",
         {"sono", "spno"},
         {C("sono", K::Text, {135}, {}, z9), C("spno", K::Int, {121}, {}, seqMax), C("ddat", K::Date, {165})},
         140,
         137});
    all.push_back({"kvcom001",
                   "remarks",
                   "remark",
                   {"reco"},
                   {C("reco", K::Text, {123, 116}, {}, z3), C("dsca", K::Text, {105, 121}),
                    C("rtyp", K::Int, {111}, "20")},
                   113,
                   106});
    all.push_back({"kvkan120",
                   "production-kanbans",
                   "production kanban",
                   {"kbid", "seqn"},
                   {C("kbid", K::Text, {116}, {}, z12),
                    C("seqn", K::Int, {147}, {}, seqMax),
                    C("item", K::Text, {163}),
                    C("orno", K::Text, {111}),
                    C("orpo", K::Int, {146}),
                    C("cwar", K::Text, {201}),
                    C("kbqt", K::Real, {246}),
                    C("stdt", K::Date, {132}),
                    C("endt", K::Date, {107}),
                    C("cell", K::Text, {150}),
                    C("rldt", K::DateTime, {106}, "''"),
                    C("kbst", K::Int, {141}),
                    C("reco", K::Text, {193}),
                    C("prio", K::Text, {239}, "''"),
                    C("pkid", K::Text, {117}),
                    C("pksq", K::Int, {215}),
                    C("type", K::Int, {198}),
                    C("kbct", K::Int, {217}),
                    C("qtcp", K::Real, {241}, "0"),
                    C("hold", K::Int, {181}),
                    C("cpdt", K::DateTime, {172}, "''")},
                   165,
                   236});
    all.back().setters = {{125, "reco", ErpSetRule::Text}, {112, "hold", ErpSetRule::Hold}};
    all.push_back({"kvkan110",
                   "purchase-kanbans",
                   "purchase kanban",
                   {"kbid", "seqn"},
                   {C("kbid", K::Text, {123}, {}, z12),
                    C("seqn", K::Int, {169}, {}, "999"),
                    C("item", K::Text, {194}),
                    C("orno", K::Text, {241}, "''"),
                    C("pono", K::Int, {167}, "0"),
                    C("cwar", K::Text, {280}),
                    C("kbqt", K::Real, {297}),
                    C("stdt", K::Date, {139}),
                    C("endt", K::Date, {108}),
                    C("akdt", K::Date, {213}),
                    C("esdt", K::Date, {116}),
                    C("rcqt", K::Real, {302}, "0"),
                    C("akqt", K::Real, {164}, "0"),
                    C("shqt", K::Real, {110}, "0"),
                    C("rldt", K::DateTime, {107}),
                    C("rcdt", K::DateTime, {275}),
                    C("bpid", K::Text, {175}),
                    C("kbst", K::Int, {155}),
                    C("reco", K::Text, {227}),
                    C("prio", K::Text, {288}, "''"),
                    C("pkid", K::Text, {124}),
                    C("pksq", K::Int, {285}),
                    C("type", K::Int, {230}),
                    C("kbct", K::Int, {252}),
                    C("supt", K::Text, {121}, "''"),
                    C("puor", K::Text, {245}),
                    C("puno", K::Int, {239})},
                   197,
                   259});
    all.push_back({"kvpcd006",
                   "schedules",
                   "schedule",
                   {"kbid", "kbsq", "sseq"},
                   {C("kbid", K::Text, {107}, {}, z12), C("kbsq", K::Int, {122}, {}, seqMax),
                    C("sseq", K::Int, {106}, {}, seqMax), C("sdat", K::Date, {138}),
                    C("cell", K::Text, {162}), C("lbid", K::Text, {112}), C("dutn", K::Hours, {157}),
                    C("tunt", K::Int, {}), C("flln", K::Int, {117, 156}), C("pono", K::Real, {105}),
                    C("squa", K::Real, {158}), C("cqua", K::Real, {164})},
                   135,
                   146});
    all.back().setters = {{153, "pono", ErpSetRule::Number, true},
                          {121, "flln", ErpSetRule::NonNegative},
                          {167, "sdat", ErpSetRule::Day},
                          {141, "cqua", ErpSetRule::OpenCompleted}};
    // The stand-in's own record tables: written by the tool and the triggers, not followed by the change
    // list.
    ErpEntity history{"erp_schedule_history",
                      "schedule-history",
                      "schedule history",
                      {"id"},
                      {C("id", K::Int, {}), C("cell", K::Text, {161}, {}, z9),
                       C("kbid", K::Text, {107}, {}, z12), C("kbsq", K::Int, {121}, {}, seqMax),
                       C("sseq", K::Int, {}, {}, seqMax), C("flln", K::Int, {117}), C("dutn", K::Real, {155}),
                       C("cdat", K::DateTime, {135, 150})},
                      0,
                      0};
    history.tracked = false;
    all.push_back(history);
    ErpEntity kanbanHistory{"erp_kanban_history",
                            "kanban-history",
                            "kanban history",
                            {"id"},
                            {C("id", K::Int, {}), C("kbid", K::Text, {}, {}, z12),
                             C("seqn", K::Int, {}, {}, seqMax), C("ktyp", K::Int, {194}),
                             C("stamp", K::DateTime, {})},
                            0,
                            0};
    kanbanHistory.tracked = false;
    all.push_back(kanbanHistory);
    return all;
}

} // namespace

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
    if (!addDefault.empty())
    {
        return addDefault;
    }
    return IsNumeric() ? "0" : "''";
}

const ErpColumn* ErpEntity::Find(std::string_view column) const
{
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
        throw std::logic_error("no column " + std::string(column) + " in " + table);
    }
    return *found;
}

size_t ErpEntity::IndexOf(std::string_view column) const
{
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
    static const std::vector<ErpEntity> all = Build();
    return all;
}

const ErpEntity* FindErpEntity(std::string_view tableOrAlias)
{
    for (const ErpEntity& entity : ErpEntities())
    {
        if (entity.table == tableOrAlias || entity.alias == tableOrAlias)
        {
            return &entity;
        }
    }
    return nullptr;
}
