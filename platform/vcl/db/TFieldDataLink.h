#pragma once
// A data link that follows one field of the dataset by name: the field is looked up again
// whenever the dataset opens or its layout changes.
#include "vcl/db/TDataLink.h"
#include "vcl/rtl/VclString.h"

class TFieldDataLink : public TDataLink
{
    VCL_CLASS(TFieldDataLink, TDataLink)

    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& prmFieldName);
    // The field of the active dataset with that name, nullptr when there is none.
    TField* Field() const { return field_; }

    // The field's value or the record changed.
    TDataSourceNotifyEvent OnDataChange;
    TDataSourceNotifyEvent OnActiveChange;
    TDataSourceNotifyEvent OnEditingChange;
    TDataSourceNotifyEvent OnUpdateData;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* prmField) override;
    void UpdateData() override;

private:
    void UpdateField();

    String fieldName_;
    TField* field_ = nullptr;
};
