#pragma once
// An argument of one kind (DXValue::INT, STRINGI, CPPOBJECTP, ...), input or output. The
// predicate holds the arguments as declared; during an evaluation the call state holds them
// with their current values (GetArgPFromAPS).
#include "deducta/DXArg.h"
#include "deducta/DXValue.h"

#include <cstdint>

class DXSimpleArg : public DXArg
{
public:
    DXSimpleArg(const HCString& prmName, DXValue::Kind prmKind, const HCString& prmText, bool prmOutput,
                bool prmFlag);

    DXValue::Kind GetKind() const { return kind_; }
    const HCString& GetText() const { return text_; }
    bool IsOutput() const { return output_; }
    bool GetFlag() const { return flag_; }

    // The current value; null while the argument is unbound.
    DXValue* GetValP() { return value_.IsSet() ? &value_ : nullptr; }
    // Gives the argument a value of its own (an argument made to be bound from).
    void SetVal(const DXValue& prmValue) { value_ = prmValue; }
    // Binds this argument of the current call to the source's value; false when the rules'
    // argument does not take it.
    bool Bind(DXSimpleArg* prmSourceP, int prmLevel);

    // The runtime's handle of the call's term; 0 outside a call.
    void AttachTerm(uintptr_t prmTerm) { term_ = prmTerm; }

private:
    DXValue::Kind kind_;
    HCString text_;
    bool output_;
    bool flag_;
    DXValue value_;
    uintptr_t term_ = 0;
};
