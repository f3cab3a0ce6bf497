#pragma once
// The screen: its size (with an override for tests), the cursor over the whole program, the
// active form and the list of forms.
#include "vcl/controls/ControlTypes.h"
#include "vcl/rtl/TComponent.h"

#include <vector>

class TForm;

class TScreen : public TComponent
{
    VCL_CLASS(TScreen, TComponent)

    explicit TScreen(TComponent* prmOwner) : TComponent(prmOwner) {}
    ~TScreen() override;

    int Width() const;
    int Height() const;
    // 0, 0 gives the real size back.
    void SetSizeForTesting(int prmWidth, int prmHeight);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor prmCursor);

    TForm* ActiveForm() const { return activeForm_; }
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* Forms(int prmIndex) const;
    int IndexOfForm(const TForm* prmForm) const;

    // Kept by the forms themselves.
    void AddForm(TForm* prmForm);
    void RemoveForm(TForm* prmForm);
    void SetActiveForm(TForm* prmForm);

private:
    int testWidth_ = 0;
    int testHeight_ = 0;
    TCursor cursor_ = crDefault;
    TForm* activeForm_ = nullptr;
    std::vector<TForm*> forms_;
};

extern TScreen* Screen;
