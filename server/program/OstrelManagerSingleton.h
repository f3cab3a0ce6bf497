#pragma once
// The class object of the board server: every creation hands out the one COstrelManager of the
// process. The first creation makes it and keeps a reference that is never given back, so the
// manager and its loaded database live until the process ends.

#include "com/ClassFactory.h"
#include "halcyn/HCCriticalSection.h"

class COstrelManager;

class OstrelManagerSingleton : public ClassFactory
{
public:
    OstrelManagerSingleton();

    // An outer object with any interface but IUnknown: CLASS_E_NOAGGREGATION, nothing handed out.
    HRESULT CreateInstance(IUnknown* prmOuter, const IID& prmIid, void** prmPpv) override;

private:
    // Process-wide: one manager whatever the number of class objects.
    static HCCriticalSection& Section();
    static COstrelManager*& Manager();
};
