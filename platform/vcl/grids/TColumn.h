#pragma once
// A column of a data grid: the field it shows, its title, width, visibility, alignment and whether
// it can be edited. Without a width of its own it takes one from the field's display width.
#include "vcl/rtl/TAlignment.h"
#include "vcl/rtl/TCollectionItem.h"
#include "vcl/rtl/VclString.h"

class TDBGrid;
class TField;

struct TColumnTitle
{
    String Caption;
    TAlignment Alignment = taLeftJustify;
};

class TColumn : public TCollectionItem
{
    VCL_CLASS(TColumn, TCollectionItem)

    TColumn(TCollection* prmCollection, TDBGrid* prmGrid);

    TDBGrid* Grid() const { return grid_; }
    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& prmFieldName);
    // The grid's dataset's field of that name; nullptr without one.
    TField* Field() const;

    TColumnTitle Title;
    int Width() const;
    void SetWidth(int prmWidth);
    bool Visible() const { return visible_; }
    void SetVisible(bool prmVisible);
    bool ReadOnly = false;
    // The field's alignment unless set.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment prmAlignment);
    // The title's caption, else the field's display name.
    String TitleCaption() const;

private:
    friend class TDBGrid;
    void Changed();

    TDBGrid* grid_;
    String fieldName_;
    int width_ = -1;
    bool visible_ = true;
    bool alignmentSet_ = false;
    TAlignment alignment_ = taLeftJustify;
};
