/*
 * After the form's font changes, each owned label or panel with its own font takes the form's font
 * name and keeps its own size and style.
 */
#include "framework/KVIntl_FRM.h"

#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"

TKVIntlForm::TKVIntlForm(TComponent* AOwner) : TKVForm(AOwner) {}

void TKVIntlForm::FontChanged()
{
    TKVForm::FontChanged();
    for (int i = 0; i < ComponentCount(); ++i)
    {
        auto* control = dynamic_cast<TControl*>(Components(i));
        // Controls with ParentFont already follow the form and are skipped.
        if (control == nullptr || control->ParentFont() ||
            (dynamic_cast<TLabel*>(control) == nullptr && dynamic_cast<TPanel*>(control) == nullptr))
        {
            continue;
        }
        // The control's font is copied and only Name is changed, so its size and style survive.
        TFont font;
        font.Assign(control->Font());
        font.Name = Font().Name;
        control->SetFont(font);
    }
}
