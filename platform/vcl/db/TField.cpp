/*
 * Manages a field's membership in a dataset and routes every value through that dataset's
 * GetFieldData and SetFieldData. Changing the dataset, name, kind or size needs a closed dataset.
 * The base typed accessors all raise an access error, so a subclass overrides just those it
 * supports. Text goes through OnGetText and OnSetText when they are set.
 */
#include "vcl/db/TField.h"

#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TDataSet.h"
#include "vcl/rtl/Format.h"

TField::TField(TComponent* prmOwner) : TComponent(prmOwner) {}

TField::TField(TComponent* prmOwner, TFieldType prmDataType) : TComponent(prmOwner), dataType_(prmDataType) {}

TField::~TField()
{
    if (dataSet_ != nullptr)
    {
        dataSet_->RemoveField(this);
    }
}

void TField::SetDataSet(TDataSet* prmDataSet)
{
    if (prmDataSet == dataSet_)
    {
        return;
    }
    if (dataSet_ != nullptr)
    {
        // Both the old and the new dataset are checked before anything changes, so a failed check
        // leaves the field where it was.
        dataSet_->CheckInactive();
    }
    if (prmDataSet != nullptr)
    {
        prmDataSet->CheckInactive();
        prmDataSet->CheckFieldName(fieldName_);
    }
    if (dataSet_ != nullptr)
    {
        dataSet_->RemoveField(this);
    }
    if (prmDataSet != nullptr)
    {
        prmDataSet->AddField(this);
    }
}

void TField::SetFieldName(const String& prmFieldName)
{
    // A change of case alone is not checked. For example, "Name" can become "NAME" even while the
    // dataset is open.
    if (dataSet_ != nullptr && !AnsiSameText(prmFieldName, fieldName_))
    {
        dataSet_->CheckInactive();
        dataSet_->CheckFieldName(prmFieldName);
    }
    fieldName_ = prmFieldName;
}

void TField::SetFieldKind(TFieldKind prmFieldKind)
{
    if (dataSet_ != nullptr)
    {
        dataSet_->CheckInactive();
    }
    fieldKind_ = prmFieldKind;
}

void TField::SetSize(int prmSize)
{
    if (dataSet_ != nullptr)
    {
        dataSet_->CheckInactive();
    }
    size_ = prmSize;
}

int TField::DisplayWidth() const
{
    // Example: with no display width set, a size of 20 gives 20 and a size of 0 gives 10.
    return displayWidth_ > 0 ? displayWidth_ : (size_ > 0 ? size_ : 10);
}

bool TField::GetData(void* prmBuffer) const
{
    if (dataSet_ == nullptr)
    {
        // Without a dataset there is nowhere to read from, and the error names the field.
        DatabaseError(Format(DBText::DataSetMissing, {DisplayName()}));
    }
    return dataSet_->GetFieldData(const_cast<TField*>(this), prmBuffer);
}

void TField::SetData(const void* prmBuffer)
{
    if (dataSet_ == nullptr)
    {
        DatabaseError(Format(DBText::DataSetMissing, {DisplayName()}));
    }
    dataSet_->SetFieldData(this, prmBuffer);
}

bool TField::IsNull() const
{
    // With a nullptr buffer the dataset only reports whether there is a value.
    return !GetData(nullptr);
}

void TField::AccessError(const wchar_t* prmTypeName) const
{
    DatabaseError(Format(DBText::FieldAccessError, {DisplayName(), String(prmTypeName)}));
}

void TField::RangeError(const String& prmValue, const String& prmMin, const String& prmMax) const
{
    DatabaseError(Format(DBText::FieldRangeError, {prmValue, DisplayName(), prmMin, prmMax}));
}

String TField::AsString() const
{
    // Each of these base accessors raises, and AccessError never returns.
    AccessError(L"String");
}

void TField::SetAsString(const String&)
{
    AccessError(L"String");
}

int TField::AsInteger() const
{
    AccessError(L"Integer");
}

void TField::SetAsInteger(int)
{
    AccessError(L"Integer");
}

double TField::AsFloat() const
{
    AccessError(L"Float");
}

void TField::SetAsFloat(double)
{
    AccessError(L"Float");
}

bool TField::AsBoolean() const
{
    AccessError(L"Boolean");
}

void TField::SetAsBoolean(bool)
{
    AccessError(L"Boolean");
}

TDateTime TField::AsDateTime() const
{
    AccessError(L"DateTime");
}

void TField::SetAsDateTime(TDateTime)
{
    AccessError(L"DateTime");
}

System::Variant TField::Value() const
{
    AccessError(L"Variant");
}

void TField::SetValue(const System::Variant& prmValue)
{
    // Otherwise the value goes through its string form, so the subclass's SetAsString parsing
    // applies.
    if (prmValue.IsNull() || prmValue.IsEmpty())
    {
        Clear();
        return;
    }
    SetAsString(prmValue.AsString());
}

String TField::TextOf(bool prmDisplayText) const
{
    if (OnGetText)
    {
        // The handler starts from empty text, and what it leaves replaces the class's own text.
        String text;
        OnGetText(const_cast<TField*>(this), text, prmDisplayText);
        return text;
    }
    return GetText(prmDisplayText);
}

void TField::SetText(const String& prmText)
{
    if (OnSetText)
    {
        // The handler replaces SetAsString entirely, so nothing is written unless it writes.
        OnSetText(this, prmText);
        return;
    }
    SetAsString(prmText);
}
