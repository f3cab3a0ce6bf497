#pragma once
// A one-line text entry. PasswordChar masks what is typed; MaxLength 0 means no limit.
#include "vcl/controls/TWinControl.h"

class TEdit : public TWinControl
{
    VCL_CLASS(TEdit, TWinControl)

    explicit TEdit(TComponent* prmOwner);

    String Text() const;
    void SetText(const String& prmText);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool prmReadOnly);
    wchar_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(wchar_t prmChar);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int prmLength);
    void Clear() { SetText(String()); }
    // How wide the edit must be to show prmText whole in its font, frame and margins included.
    int WidthFor(const String& prmText) const;

    TNotifyEvent OnChange;

private:
    bool readOnly_ = false;
    wchar_t passwordChar_ = L'\0';
    int maxLength_ = 0;
};
