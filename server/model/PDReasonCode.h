/*
 * Holds a hold reason's code and its description as two text fields; each setter passes the new
 * text to Assign and answers what Assign answers.
 */
#pragma once
// A hold reason code and its description.
#include "model/PDObj.h"

#include "halcyn/HCString.h"

class PDReasonCode : public PDObj
{
public:
    PDReasonCode() = default;

    const HCString& GetCode() const { return code_; }
    bool SetCode(const HCString& prmCode) { return Assign(code_, prmCode); }
    const HCString& GetDescription() const { return description_; }
    bool SetDescription(const HCString& prmDescription) { return Assign(description_, prmDescription); }

private:
    HCString code_;
    HCString description_;
};
