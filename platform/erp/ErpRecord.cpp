#include "erp/ErpRecord.h"

#include "com/Utf.h"
#include "erp/ErpDateObject.h"
#include "erp/ErpTime.h"

#include <map>

namespace
{

const ErpMembers& MembersOf(const ErpEntity& entity, ErpMembers (*build)(const ErpEntity&))
{
    static std::mutex mutex;
    static std::map<std::pair<const ErpEntity*, void*>, ErpMembers> built;
    const std::lock_guard<std::mutex> guard(mutex);
    const auto key = std::make_pair(&entity, reinterpret_cast<void*>(build));
    auto found = built.find(key);
    if (found == built.end())
    {
        found = built.emplace(key, build(entity)).first;
    }
    return found->second;
}

} // namespace

ErpRecord::ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source,
                     std::string extra)
    : ErpRecord(entity, std::move(values), std::move(lock), std::move(source), std::move(extra),
                MembersOf(entity, &ErpRecord::RecordMembers))
{
}

ErpRecord::ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source,
                     std::string extra, const ErpMembers& members)
    : ErpDispatch(std::move(lock), std::move(source)), entity_(entity), values_(std::move(values)),
      extra_(std::move(extra)), members_(members)
{
}

Variant ErpRecord::Answer(const ErpColumn& column) const
{
    const ErpValue& value = values_[static_cast<size_t>(&column - entity_.columns.data())];
    switch (column.kind)
    {
    case ErpKind::Text:
        return ErpTextVariant(ErpValueText(value));
    case ErpKind::Int:
        return Variant(static_cast<int32_t>(ErpValueInt(value)));
    case ErpKind::Real:
        return Variant(ErpValueReal(value));
    case ErpKind::Hours:
    {
        const double stored = ErpValueReal(value);
        const ErpColumn* unit = entity_.Find("tunt");
        const bool minutes = unit != nullptr && ErpValueInt(values_[entity_.IndexOf("tunt")]) == 20;
        return Variant(minutes ? stored / 60.0 : stored);
    }
    case ErpKind::Date:
        return ErpTextVariant(ErpTime::DayOf(ErpValueText(value)).value_or(""));
    case ErpKind::DateTime:
    {
        // An empty or unreadable date-time is the absent one, 1970-01-01 00:00:00 UTC.
        const std::string text = ErpValueText(value);
        const int64_t seconds = ErpTime::ParseStored(text).value_or(ErpTime::ParseSlashed(text).value_or(0));
        return ErpObjectVariant(ErpDateObject::Make(seconds).get());
    }
    }
    return Variant();
}

ErpMembers ErpRecord::RecordMembers(const ErpEntity& entity)
{
    ErpMembers members;
    for (const ErpColumn& column : entity.columns)
    {
        bool first = true;
        for (const DISPID id : column.dispids)
        {
            const ErpColumn* c = &column;
            members.push_back(
                {id, first ? Utf8ToWide(column.name) : L"", {}, [c](ErpDispatch& self, ErpCall& call) {
                     call.result = static_cast<ErpRecord&>(self).Answer(*c);
                 }});
            first = false;
        }
    }
    if (entity.table == "kvkan110")
    {
        members.push_back({133, L"supplierDescription", {}, [](ErpDispatch& self, ErpCall& call) {
                               call.result = ErpTextVariant(static_cast<ErpRecord&>(self).extra_);
                           }});
    }
    return members;
}
