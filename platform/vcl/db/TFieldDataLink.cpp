/*
 * Caches a pointer to the named field of the linked dataset and passes the link's notifications on
 * to event handlers. The pointer is looked up again when the name, the active state or the layout
 * changes, so Field() follows a reopened dataset.
 */
#include "vcl/db/TFieldDataLink.h"

#include "vcl/db/TDataSet.h"

void TFieldDataLink::SetFieldName(const String& prmFieldName)
{
    if (prmFieldName == fieldName_)
    {
        return;
    }
    fieldName_ = prmFieldName;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    field_ = Active() && !fieldName_.empty() ? DataSet()->FindField(fieldName_) : nullptr;
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
    {
        OnActiveChange(this);
    }
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
    {
        OnEditingChange(this);
    }
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
    TDataLink::LayoutChanged();
}

void TFieldDataLink::RecordChanged(TField* prmField)
{
    // A nullptr field means the whole record changed and is always reported; a change to another
    // field is ignored.
    if ((prmField == nullptr || prmField == field_) && OnDataChange)
    {
        OnDataChange(this);
    }
}

void TFieldDataLink::UpdateData()
{
    if (OnUpdateData)
    {
        OnUpdateData(this);
    }
}
