#pragma once
// An index of an in-memory table on one field, with its own user index.
#include "memtable/TNXRAMUserIndex.h"
#include "vcl/rtl/TCollectionItem.h"

#include <memory>

class TNXRAMFieldDef;

class TNXRAMIndexDef : public TCollectionItem
{
    VCL_CLASS(TNXRAMIndexDef, TCollectionItem)

    explicit TNXRAMIndexDef(TCollection* prmCollection);
    ~TNXRAMIndexDef() override;

    TNXRAMFieldDef* FieldDef() const { return fieldDef_; }
    // The field's name, empty without a field.
    String FieldName() const;
    // Looks the field up by its exact name (ERTEFieldDoesNotExist when there is none). The index then
    // holds every record of the table, sorted on the new field.
    void SetFieldName(const String& prmFieldName);
    TNXRAMUserIndex& UserIndex() { return *index_; }
    // FieldName, or the collection's default item name when empty.
    String DisplayName() const;
    TNXRAMTable* Table() const;

    void Assign(const TPersistent& prmSource) override;

private:
    friend class TNXRAMTable;

    TNXRAMFieldDef* fieldDef_ = nullptr;
    std::unique_ptr<TNXRAMUserIndex> index_;
};
