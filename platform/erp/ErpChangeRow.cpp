/*
 * Makes change-row objects: records whose member table adds to the record getters. Each of a
 * column's row dispatch ids answers that column's value, an action getter answers the action, and
 * a companion getter is added when the entity has a companion id. RowMembersOf builds each
 * entity's table once under a mutex and caches it by the entity's address for the rest of the
 * program.
 */
#include "erp/ErpChangeRow.h"

#include "com/Utf.h"

#include <map>

namespace
{

const ErpMembers& RowMembersOf(const ErpEntity& entity, ErpMembers (*build)(const ErpEntity&))
{
    static std::mutex mutex;
    static std::map<const ErpEntity*, ErpMembers> built;
    const std::lock_guard<std::mutex> guard(mutex);
    auto found = built.find(&entity);
    if (found == built.end())
    {
        // Later rows of the same entity get the cached table. The reference stays valid because
        // map entries do not move.
        found = built.emplace(&entity, build(entity)).first;
    }
    return found->second;
}

} // namespace

ErpChangeRow::ErpChangeRow(const ErpEntity& entity, ErpRow values, char action, ComPtr<IDispatch> companion,
                           Lock lock, std::wstring source)
    : ErpRecord(entity, std::move(values), std::move(lock), std::move(source), {},
                RowMembersOf(entity, &ErpChangeRow::RowMembers), nullptr),
      action_(action), companion_(std::move(companion))
{
}

ErpMembers ErpChangeRow::RowMembers(const ErpEntity& entity)
{
    ErpMembers members = RecordMembers(entity);
    for (const ErpColumn& column : entity.columns)
    {
        for (const DISPID id : column.rowDispids)
        {
            // Every row dispatch id of this column answers the same column through the captured
            // pointer.
            const ErpColumn* c = &column;
            members.push_back({id, L"", {}, [c](ErpDispatch& self, ErpCall& call) {
                                   call.result = static_cast<ErpChangeRow&>(self).Answer(*c);
                               }});
        }
    }
    members.push_back({entity.actionDispid, L"action", {}, [](ErpDispatch& self, ErpCall& call) {
                           // The action letter is answered as one-character text, so 'U' gives
                           // "U".
                           call.result =
                               ErpTextVariant(std::string(1, static_cast<ErpChangeRow&>(self).action_));
                       }});
    // A companion dispatch id of 0 means the entity gets no companion member.
    if (entity.companionDispid != 0)
    {
        members.push_back({entity.companionDispid, L"companion", {}, [](ErpDispatch& self, ErpCall& call) {
                               call.result =
                                   ErpObjectVariant(static_cast<ErpChangeRow&>(self).companion_.get());
                           }});
    }
    return members;
}
