#pragma once

// One message of the ERP: its text (129).

#include "erp/ErpDispatch.h"

class ErpMessage : public ErpDispatch
{
public:
    ErpMessage(std::string text, Lock lock, std::wstring source);

protected:
    const ErpMembers& Members() const override;

private:
    std::string text_;
};
