/*
 * Links a grid column to a field by name and works out its width, alignment and title from the
 * column's own settings, falling back to the grid or the field. Field is looked up on each call
 * through the grid's data link, so a column can name a field before the dataset has it. Every
 * setter ends in Changed, which asks the grid to lay itself out again.
 */
#include "vcl/grids/TColumn.h"

#include "vcl/db/TDataSet.h"
#include "vcl/db/TField.h"
#include "vcl/grids/TDBGrid.h"

TColumn::TColumn(TCollection* prmCollection, TDBGrid* prmGrid)
    : TCollectionItem(prmCollection), grid_(prmGrid)
{
}

void TColumn::SetFieldName(const String& prmFieldName)
{
    fieldName_ = prmFieldName;
    Changed();
}

TField* TColumn::Field() const
{
    TDataSet* dataSet = grid_ != nullptr ? grid_->DataLink().DataSet() : nullptr;
    // An empty name or a missing grid, dataset or field gives nullptr.
    return dataSet != nullptr && !fieldName_.empty() ? dataSet->FindField(fieldName_) : nullptr;
}

int TColumn::Width() const
{
    // A width of -1 means "not set" and takes the grid's default for this column. A column without
    // a grid returns the -1 itself.
    return width_ >= 0 || grid_ == nullptr ? width_ : grid_->DefaultColumnWidth(*this);
}

void TColumn::SetWidth(int prmWidth)
{
    width_ = prmWidth;
    Changed();
}

void TColumn::SetVisible(bool prmVisible)
{
    visible_ = prmVisible;
    Changed();
}

TAlignment TColumn::Alignment() const
{
    // Once SetAlignment has been called, the column's own alignment wins over the field's.
    if (alignmentSet_)
    {
        return alignment_;
    }
    const TField* field = Field();
    return field != nullptr ? field->Alignment : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment prmAlignment)
{
    alignment_ = prmAlignment;
    alignmentSet_ = true;
    Changed();
}

String TColumn::TitleCaption() const
{
    if (!Title.Caption.empty())
    {
        return Title.Caption;
    }
    const TField* field = Field();
    // Without a field, the title falls back to the field name itself.
    return field != nullptr ? field->DisplayName() : fieldName_;
}

void TColumn::Changed()
{
    // A column with no grid changes without laying anything out.
    if (grid_ != nullptr)
    {
        grid_->LayoutChanged();
    }
}
