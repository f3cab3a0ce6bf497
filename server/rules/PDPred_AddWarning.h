#pragma once
// "AddAssistantMessage"([Option], Messages[, Navigations]): adds every Message fragment of the first
// argument, and every Navigation fragment of the second, to the goal's warnings, in order; an error
// when the option is "ERROR". An argument that is not made of whole fragments is error 5509.
#include "deducta/DXBind1Time.h"

class PDPred_AddWarning : public DXBind1Time
{
public:
    // prmNotError: the call's first option is anything but "ERROR".
    PDPred_AddWarning(std::vector<DXArg*> prmArgs, bool prmNotError);

    bool Evaluate(DXTransaction* prmTrnP, int prmLevel, DXCallState* prmCallStateP) override;

    // Takes the fragments from prmOpen through the first prmClose after it off the front of the
    // text, in order. False when an opening has no close; the text left over stays in prmText.
    static bool TakeFragments(HCString& prmText, const HCString& prmOpen, const HCString& prmClose,
                              std::vector<HCString>& prmFragments);

private:
    bool notError_;
};
