#pragma once
// A multi-line text control. Lines is a string list of its own: change it, then call LinesChanged
// (or use SetLines) to show the change.
#include "vcl/controls/TWinControl.h"
#include "vcl/controls/TScrollStyle.h"
#include "vcl/rtl/TStringList.h"

#include <memory>


class TMemo : public TWinControl
{
    VCL_CLASS(TMemo, TWinControl)

    explicit TMemo(TComponent* prmOwner);
    ~TMemo() override;

    TStringList& Lines() { return *lines_; }
    void LinesChanged();
    // The text as the control holds it, lines joined with CR LF.
    String Text() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool prmReadOnly);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool prmWordWrap);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle prmStyle);
    // Lines as shown, wrapped lines counted one by one.
    int DisplayLineCount() const;

private:
    std::unique_ptr<TStringList> lines_;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
};
