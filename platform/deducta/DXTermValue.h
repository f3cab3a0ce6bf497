#pragma once
// Conversion between runtime terms and engine values. Booleans are true/false, integers are
// range-checked for their code, reals are floats, dates date(Y,M,D), date-times
// datetime(Y,Mo,D,H,Mi,S) in UTC, texts strings (atoms accepted), objects blobs or null.
#include "deducta/DXValue.h"

#include <SWI-Prolog.h>

class DXTermValue
{
public:
    // The value of a bound term for a code; an engine error naming prmWhat when the term is
    // unbound, of another kind or out of range.
    static DXValue ToValue(term_t prmTerm, int prmCode, const HCString& prmWhat);
    // The same without errors: false when the term does not convert.
    static bool TryToValue(term_t prmTerm, int prmCode, DXValue& prmValue);
    // A value of whatever kind the term is (the further values of a variable-argument routine).
    static DXValue ToAnyValue(term_t prmTerm, const HCString& prmWhat);
    static bool Unify(term_t prmTerm, const DXValue& prmValue);
    // The term as written (quoted), for messages.
    static HCString Describe(term_t prmTerm);
    static bool GetText(term_t prmTerm, HCString& prmText);
};
