#pragma once

// The answer of an ERP write that the ERP applies itself (a kanban's completion, a line-balance
// choice): an error flag (0 accepted, 1 refused) under the dispatch id of its kind, and the ERP's
// messages (101, a property get). A refusal carries one message; an acceptance none.

#include "erp/ErpDispatch.h"

class ErpAnswer : public ErpDispatch
{
public:
    enum class Kind
    {
        Completion,  // error flag 108
        LineBalance, // error flag 109
    };

    // `refusal` empty: accepted.
    static ComPtr<IDispatch> Make(Kind kind, const std::string& refusal, Lock lock, std::wstring source);

protected:
    const ErpMembers& Members() const override;

private:
    ErpAnswer(Kind kind, std::string refusal, Lock lock, std::wstring source);
    static ErpMembers Build(DISPID flag);

    Kind kind_;
    std::string refusal_;
};
