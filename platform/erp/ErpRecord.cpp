/*
 * Builds the COM members of a table record and answers its columns by each column's declared kind.
 * Each column dispid gets a getter, and writable records also get their entity's setters; member
 * lists are cached per entity and builder. A setter checks its argument against its rule, hands
 * the value to the writing manager's pending edits and copies it into an edited row, made at the
 * first edit, that Values then answers instead of the fetched row.
 */
#include "erp/ErpRecord.h"

#include "com/Utf.h"
#include "erp/ErpDateObject.h"
#include "erp/ErpManager.h"
#include "erp/ErpTime.h"
#include "erp/dispids/PurchaseKanbans.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <variant>

namespace
{

// Member lists are built once per entity and builder and kept for the life of the process. The
// returned reference stays valid because std::map nodes do not move on later inserts, and the
// mutex serialises concurrent first builds.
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

// The VARIANT type a setter expects: Text and Day take strings, Hold and NonNegative integers, and
// Number and OpenCompleted fall through to doubles.
VARTYPE ArgumentType(ErpSetRule rule)
{
    switch (rule)
    {
    case ErpSetRule::Text:
    case ErpSetRule::Day:
        return VT_BSTR;
    case ErpSetRule::Hold:
    case ErpSetRule::NonNegative:
        return VT_I4;
    case ErpSetRule::Number:
    case ErpSetRule::OpenCompleted:
        break;
    }
    return VT_R8;
}

[[noreturn]] void Refuse(const ErpEntity& entity, const ErpSetter& setter, const std::string& why)
{
    ThrowComError(E_INVALIDARG, Utf8ToWide(entity.kindName + " " + setter.column + ": " + why));
}

// The value a setter's argument stands for, checked against the setter's rule.
ErpValue SetterValue(const ErpEntity& entity, const ErpSetter& setter, const ErpCall& call,
                     const ErpRow& fetched)
{
    switch (setter.rule)
    {
    case ErpSetRule::Text:
        return call.Utf8(0);
    case ErpSetRule::Hold:
        if (call.Int(0) != 10 && call.Int(0) != 20)
        {
            Refuse(entity, setter,
                   std::to_string(call.Int(0)) + " is neither 10 (on hold) nor 20 (released)");
        }
        return int64_t{call.Int(0)};
    case ErpSetRule::NonNegative:
        if (call.Int(0) < 0)
        {
            Refuse(entity, setter, std::to_string(call.Int(0)) + " is below 0");
        }
        return int64_t{call.Int(0)};
    case ErpSetRule::Day:
    {
        // Besides DayOf reading it, the text must be 10 characters long with a dash at index 4;
        // the value stored is the day DayOf returns, not the text given.
        const std::string text = call.Utf8(0);
        const auto day = ErpTime::DayOf(text);
        if (!day || text.size() != 10 || text[4] != '-')
        {
            Refuse(entity, setter, "\"" + text + "\" is not a day YYYY-MM-DD");
        }
        return *day;
    }
    case ErpSetRule::Number:
    case ErpSetRule::OpenCompleted:
        break;
    }
    // Only Number and OpenCompleted reach here; NaN and infinities are refused for both.
    const double value = call.Real(0);
    if (!std::isfinite(value))
    {
        Refuse(entity, setter, "the value is not a number");
    }
    if (setter.rule == ErpSetRule::OpenCompleted)
    {
        if (value < 0)
        {
            Refuse(entity, setter, ErpValueText(value) + " is below 0");
        }
        // Accepted only while the fetched completed quantity cqua is below the scheduled squa, so
        // cqua 5 of squa 5 counts as completed. The negated form also refuses when either value is
        // NaN, and the check reads the fetched row, not earlier edits.
        if (!(ErpValueReal(fetched[entity.IndexOf("cqua")]) < ErpValueReal(fetched[entity.IndexOf("squa")])))
        {
            Refuse(entity, setter, "the record is completed already");
        }
    }
    return value;
}

} // namespace

ErpRecord::ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source,
                     std::string extra, ErpManager* writer)
    : ErpRecord(entity, std::move(values), std::move(lock), std::move(source), std::move(extra),
                MembersOf(entity, &ErpRecord::WritableMembers), writer)
{
}

ErpRecord::ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source,
                     std::string extra, const ErpMembers& members, ErpManager* writer)
    : ErpDispatch(std::move(lock), std::move(source)), entity_(entity), fetched_(std::move(values)),
      extra_(std::move(extra)), members_(members), writer_(writer)
{
}

ErpRecord::~ErpRecord() = default;

// Gives the writing manager a chance to answer a setter call; getters and records without a writer
// are never intercepted.
bool ErpRecord::Intercept(DISPID id, ErpCall& call)
{
    return writer_ && entity_.FindSetter(id) != nullptr && writer_->AnswerRecordFault(id, call);
}

void ErpRecord::Set(const ErpSetter& setter, ErpCall& call)
{
    if (!writer_)
    {
        ThrowComError(E_UNEXPECTED, Utf8ToWide("this " + entity_.kindName + " record cannot be written"));
    }
    // The value is checked before anything is recorded, so a refused argument leaves both the
    // pending edits and the edited row untouched.
    ErpValue value = SetterValue(entity_, setter, call, fetched_);
    // The fetched row, not the edited one, goes to the pending edits, so the manager's check
    // compares with what was read.
    writer_->Pending().Set(entity_, fetched_, setter.column, value);
    if (!edited_)
    {
        // The first edit copies the fetched row; later edits change only the copy, so fetched_
        // keeps the values as read.
        edited_ = std::make_unique<ErpRow>(fetched_);
    }
    (*edited_)[entity_.IndexOf(setter.column)] = std::move(value);
    // Setters marked answersStatus answer 0 on success; the others answer nothing.
    if (setter.answersStatus)
    {
        call.result = Variant(int32_t{0});
    }
}

ErpMembers ErpRecord::WritableMembers(const ErpEntity& entity)
{
    ErpMembers members = RecordMembers(entity);
    for (const ErpSetter& setter : entity.setters)
    {
        // The lambda keeps a pointer into entity.setters, so the entity must outlive the cached
        // members. Setters are reachable only by dispid, since their name is empty.
        const ErpSetter* s = &setter;
        members.push_back(
            {setter.id, L"", {ArgumentType(setter.rule)}, [s](ErpDispatch& self, ErpCall& call) {
                 static_cast<ErpRecord&>(self).Set(*s, call);
             }});
    }
    return members;
}

namespace
{
// A stored value that does not fit its column's kind (a text in a number column, a number beyond
// 32 bits in an integer one) is answered as it is stored, so that the caller sees what the table
// holds instead of a number made up for it.
Variant Unfitting(const ErpValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
    {
        return ErpTextVariant(*text);
    }
    return Variant(ErpValueReal(value));
}
} // namespace

Variant ErpRecord::Answer(const ErpColumn& column) const
{
    const ErpRow& values = Values();
    // The column's index comes from its address within entity_.columns, so column must be an
    // element of this record's own entity.
    const ErpValue& value = values[static_cast<size_t>(&column - entity_.columns.data())];
    switch (column.kind)
    {
    case ErpKind::Text:
        if (const auto* text = std::get_if<std::string>(&value))
        {
            return ErpTextVariant(*text);
        }
        // A value that is not text, in a text column, is answered in its text form.
        return ErpTextVariant(ErpValueText(value));
    case ErpKind::Int:
        // Only integers within 32 bits are answered as an int; an empty value answers 0, and texts
        // or wider numbers go to Unfitting.
        if (const auto* number = std::get_if<int64_t>(&value);
            number != nullptr && *number >= INT32_MIN && *number <= INT32_MAX)
        {
            return Variant(static_cast<int32_t>(*number));
        }
        if (std::holds_alternative<std::monostate>(value))
        {
            return Variant(int32_t{0});
        }
        return Unfitting(value);
    case ErpKind::Real:
        if (std::holds_alternative<std::string>(value))
        {
            return Unfitting(value);
        }
        return Variant(ErpValueReal(value));
    case ErpKind::Hours:
    {
        if (std::holds_alternative<std::string>(value))
        {
            return Unfitting(value);
        }
        const double stored = ErpValueReal(value);
        const ErpColumn* unit = entity_.Find("tunt");
        // When the entity has tunt and it holds 20, the stored value is in minutes, so a stored 90
        // answers 1.5; otherwise it is answered as it is stored.
        const bool minutes = unit != nullptr && ErpValueInt(values[entity_.IndexOf("tunt")]) == 20;
        return Variant(minutes ? stored / 60.0 : stored);
    }
    case ErpKind::Date:
    {
        // No date is the empty text; a text that is no day is answered as it stands.
        const std::string text = ErpValueText(value);
        return ErpTextVariant(text.empty() ? text : ErpTime::DayOf(text).value_or(text));
    }
    case ErpKind::DateTime:
    {
        // An empty or unreadable date-time is the absent one, 1970-01-01 00:00:00 UTC.
        const std::string text = ErpValueText(value);
        // The stored form is tried first, then the slashed form, and 0 when neither reads.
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
        // Only the first dispid of a column carries the column's name; the others are unnamed
        // aliases that answer the same value.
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
    // Records of kvkan110 also answer the extra text given at construction.
    if (entity.table == "kvkan110")
    {
        members.push_back({ErpDispid::PurchaseKanbans::SupplierDescription,
                           L"supplierDescription",
                           {},
                           [](ErpDispatch& self, ErpCall& call)
                           { call.result = ErpTextVariant(static_cast<ErpRecord&>(self).extra_); }});
    }
    return members;
}
