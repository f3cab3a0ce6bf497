#pragma once
// A drop-down list with an entry field. Items is a string list of its own (texts with objects):
// change it, then call ItemsChanged to show the change. Sorted keeps the list in order. OnChange
// tells of the user's choices and typing; choosing an item from code (SetItemIndex) does not.
#include "vcl/controls/TWinControl.h"
#include "vcl/rtl/TStringList.h"

#include <memory>

class TComboBox : public TWinControl
{
    VCL_CLASS(TComboBox, TWinControl)

    explicit TComboBox(TComponent* prmOwner);
    ~TComboBox() override;

    TStringList& Items() { return *items_; }
    void ItemsChanged();
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool prmSorted);
    int ItemIndex() const;
    void SetItemIndex(int prmIndex);
    String Text() const;
    void SetText(const String& prmText);
    // Selects the entry field's whole text, so that what the user types next replaces it.
    void SelectAll();
    String SelText() const;

    TNotifyEvent OnChange;

private:
    std::unique_ptr<TStringList> items_;
    bool filling_ = false;
};
