#pragma once

// The record edits a manager instance holds until its check and save. The check answers whether every
// record with edits still exists unchanged since it was fetched (and drops the edits when one does
// not); the save applies them in one transaction, and only after a check that passed. The manager's
// lock guards an instance.

#include "erp/ErpTableWriter.h"

#include <functional>

class ErpDatabase;

class ErpPendingEdits
{
public:
    // Writes one record's edits (its current row and the edited columns) inside the save's transaction.
    using Writer = std::function<void(ErpDatabase& db, const ErpEntity& entity, const ErpRow& current,
                                      const ErpValueAssignments& edits)>;

    // `fetched`: the record's values as it was read; a later edit of the same column replaces the value.
    void Set(const ErpEntity& entity, const ErpRow& fetched, const std::string& column, ErpValue value);
    bool Empty() const { return edits_.empty(); }
    void Drop();

    // True when every edited record is as it was fetched; false drops the edits.
    bool Check(ErpDatabase& db);
    // Nothing pending: nothing happens. Edits not checked since their last change: ComError
    // E_UNEXPECTED, and they stay. A record changed after the check, or a write the ERP's rules
    // refuse: ComError, the edits are dropped and nothing is written.
    void Save(ErpDatabase& db, const Writer& writer);

private:
    struct Edit
    {
        const ErpEntity* entity;
        ErpRow fetched;
        ErpValueAssignments values;
    };
    // The edit whose record was changed or deleted since it was fetched; null when none.
    const Edit* Stale(ErpDatabase& db) const;

    std::vector<Edit> edits_;
    bool checked_ = false;
};
