#pragma once
// One field of a dataset: its description, its value in the dataset's current record buffer and
// its texts. The value travels through the dataset's GetFieldData and SetFieldData in the field's
// native form (see each field class); calculated and lookup fields live in the calculated-field
// area of the record buffer.
#include "vcl/db/DBTypes.h"
#include "vcl/rtl/TComponent.h"
#include "vcl/rtl/Variant.h"

class TField : public TComponent
{
    VCL_CLASS(TField, TComponent)

    explicit TField(TComponent* prmOwner);
    ~TField() override;

    TDataSet* DataSet() const { return dataSet_; }
    // Joins the field to a closed dataset (nullptr: leaves it).
    void SetDataSet(TDataSet* prmDataSet);
    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& prmFieldName);
    // The dataset's number of a data field (1-based) once bound; 0 otherwise, -1 for calculated
    // and lookup fields.
    int FieldNo() const { return fieldNo_; }
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind prmFieldKind);
    bool Lookup() const { return fieldKind_ == fkLookup; }
    TFieldType DataType() const { return dataType_; }
    // Bytes of the native form.
    virtual int DataSize() const = 0;
    int Size() const { return size_; }
    virtual void SetSize(int prmSize);
    // Position of a calculated or lookup field's has-value byte in the calculated-field area.
    int Offset() const { return offset_; }

    String DisplayLabel;
    // DisplayLabel, or FieldName when it is empty.
    String DisplayName() const { return DisplayLabel.empty() ? fieldName_ : DisplayLabel; }
    int DisplayWidth() const;
    void SetDisplayWidth(int prmDisplayWidth) { displayWidth_ = prmDisplayWidth; }
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    TAlignment Alignment = taLeftJustify;

    bool IsNull() const;
    void Clear() { SetData(nullptr); }
    virtual String AsString() const;
    virtual void SetAsString(const String& prmValue);
    virtual int AsInteger() const;
    virtual void SetAsInteger(int prmValue);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double prmValue);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool prmValue);
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime prmValue);
    // Null for no value; Null or empty clears the field.
    virtual System::Variant Value() const;
    virtual void SetValue(const System::Variant& prmValue);

    // The texts for editing and for display, through OnGetText when it is set.
    String Text() const { return TextOf(false); }
    String DisplayText() const { return TextOf(true); }
    // Through OnSetText when it is set.
    void SetText(const String& prmText);
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    bool HasGetTextHandler() const { return static_cast<bool>(OnGetText); }
    bool HasSetTextHandler() const { return static_cast<bool>(OnSetText); }

    // The native value from the dataset's current buffer (prmBuffer nullptr: only whether there is
    // one); and into it (nullptr: null).
    bool GetData(void* prmBuffer) const;
    void SetData(const void* prmBuffer);

protected:
    TField(TComponent* prmOwner, TFieldType prmDataType);

    // The class's own text when no OnGetText is set.
    virtual String GetText(bool prmDisplayText) const
    {
        (void)prmDisplayText;
        return AsString();
    }
    [[noreturn]] void AccessError(const wchar_t* prmTypeName) const;
    [[noreturn]] void RangeError(const String& prmValue, const String& prmMin, const String& prmMax) const;

private:
    friend class TDataSet;

    String TextOf(bool prmDisplayText) const;

    TDataSet* dataSet_ = nullptr;
    String fieldName_;
    int fieldNo_ = 0;
    TFieldKind fieldKind_ = fkData;
    TFieldType dataType_ = ftUnknown;
    int size_ = 0;
    int offset_ = 0;
    int displayWidth_ = 0;
};
