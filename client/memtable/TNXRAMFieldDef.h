#pragma once
// One field of an in-memory table: name, type and size in bytes. Every change runs the table's
// emptiness check first.
#include "memtable/NXRAMTypes.h"
#include "vcl/rtl/TCollectionItem.h"

class TNXRAMTable;

class TNXRAMFieldDef : public TCollectionItem
{
    VCL_CLASS(TNXRAMFieldDef, TCollectionItem)

    explicit TNXRAMFieldDef(TCollection* prmCollection);
    ~TNXRAMFieldDef() override;

    const String& Name() const { return name_; }
    void SetName(const String& prmName);
    TNXRAMFieldType DataType() const { return dataType_; }
    // Outside loading the byte size follows the type (a text field gets 0 and its size after).
    void SetDataType(TNXRAMFieldType prmDataType);
    int ByteSize() const { return byteSize_; }
    // Only text fields take a size of their own, except while the table is being loaded.
    void SetByteSize(int prmByteSize);
    // Written by every sort order that names the field.
    bool SortDescending = false;

    // Name, or the collection's default item name when the name is empty.
    String DisplayName() const;
    // The table of the collection; nullptr for a collection of its own.
    TNXRAMTable* Table() const;

    void Assign(const TPersistent& prmSource) override;

private:
    void CheckChangesAllowed() const;

    String name_;
    TNXRAMFieldType dataType_ = nxrftBoolean;
    int byteSize_ = 1;
};
