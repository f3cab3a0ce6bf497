#pragma once
// A board's automation object: at its creation it opens its board window F and shows it; the window
// belongs to the object and goes with its last reference. Windows are owned by the application
// unless the board says otherwise.
#include "framework/KVData_CO.h"

#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"

template <class I, class F> class TKVBoardObject : public TKVDataImpl<I>
{
public:
    explicit TKVBoardObject(bool prmOwnedByApplication = true)
    {
        F* form = Forms::Create<F>(prmOwnedByApplication ? static_cast<TComponent*>(Application) : nullptr);
        this->SetOwnedForm(form);
        form->Show();
    }

protected:
    F& Board() const { return static_cast<F&>(this->Form()); }
};
