#pragma once

// The ERP database's schema: the plant tables with every column the business objects read, their
// unique keys, the change-list triggers and the stand-in's own tables (change list, clock, company,
// suppliers, histories, call faults).

class ErpDatabase;

namespace ErpSchema
{

// Creates what is missing, adds missing columns with their defaults, the unique key indexes and the
// triggers; one transaction, idempotent. Works on the demo plant, a generated plant and an empty file.
// A table whose rows break its key is refused (ComError E_INVALIDARG naming the table and the key).
void Init(ErpDatabase& db);

} // namespace ErpSchema
