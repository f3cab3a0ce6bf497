#include "erp/ErpPendingEdits.h"

#include "com/ComError.h"
#include "com/Utf.h"
#include "erp/ErpDatabase.h"

namespace
{

std::string KeyText(const ErpEntity& entity, const ErpRow& row)
{
    std::string text;
    for (const std::string& key : entity.keys)
    {
        if (!text.empty())
        {
            text += ':';
        }
        text += ErpValueText(row[entity.IndexOf(key)]);
    }
    return text;
}

} // namespace

void ErpPendingEdits::Set(const ErpEntity& entity, const ErpRow& fetched, const std::string& column,
                          ErpValue value)
{
    checked_ = false;
    Edit* edit = nullptr;
    for (Edit& candidate : edits_)
    {
        if (candidate.entity == &entity && CompareErpKeys(entity, candidate.fetched, fetched) == 0)
        {
            edit = &candidate;
            break;
        }
    }
    if (edit == nullptr)
    {
        // The first fetch of the record is the one the check compares with: a record fetched again
        // with other values has been changed in between anyway.
        edits_.push_back({&entity, fetched, {}});
        edit = &edits_.back();
    }
    for (auto& assignment : edit->values)
    {
        if (assignment.first == column)
        {
            assignment.second = std::move(value);
            return;
        }
    }
    edit->values.emplace_back(column, std::move(value));
}

void ErpPendingEdits::Drop()
{
    edits_.clear();
    checked_ = false;
}

const ErpPendingEdits::Edit* ErpPendingEdits::Stale(ErpDatabase& db) const
{
    for (const Edit& edit : edits_)
    {
        const std::optional<ErpRow> current = ErpTableWriter::Current(db, *edit.entity, edit.fetched);
        if (!current || *current != edit.fetched)
        {
            return &edit;
        }
    }
    return nullptr;
}

bool ErpPendingEdits::Check(ErpDatabase& db)
{
    if (Stale(db) != nullptr)
    {
        Drop();
        return false;
    }
    checked_ = true;
    return true;
}

void ErpPendingEdits::Save(ErpDatabase& db, const Writer& writer)
{
    if (edits_.empty())
    {
        checked_ = false;
        return;
    }
    if (!checked_)
    {
        ThrowComError(E_UNEXPECTED, L"the pending changes have not been checked since they were made");
    }
    ErpTransaction transaction(db);
    // Another writer may have come between the check and the save: the record is read again under the
    // write lock, so that nothing it changed is overwritten.
    if (const Edit* stale = Stale(db))
    {
        const std::string text = "the " + stale->entity->kindName + " " +
                                 KeyText(*stale->entity, stale->fetched) +
                                 " was changed after the check; the pending changes are dropped";
        Drop();
        ThrowComError(E_FAIL, Utf8ToWide(text));
    }
    try
    {
        for (const Edit& edit : edits_)
        {
            writer(db, *edit.entity, edit.fetched, edit.values);
        }
        transaction.Commit();
    }
    catch (...)
    {
        // A refused save leaves nothing behind for a later commit to write.
        Drop();
        throw;
    }
    Drop();
}
