#pragma once
// Walks an ERP result enumeration: Attach, then NextElement while HasMoreElements. The names are
// bound on the first attach and serve every later one; "setFetchSize" is looked up on every attach
// and asks for pages of 250 where the enumeration has it (only a warning line where it has not).
#include "com/ComPtr.h"
#include "com/Unknown.h"

class PDBOIIterator
{
public:
    static constexpr int32_t theFetchSize = 250;

    PDBOIIterator() = default;
    virtual ~PDBOIIterator() = default;
    PDBOIIterator(const PDBOIIterator&) = delete;
    PDBOIIterator& operator=(const PDBOIIterator&) = delete;

    // A missing "nextElement" or "hasMoreElements" is the COM error DISP_E_UNKNOWNNAME.
    void Attach(IDispatch* prmEnumerationP);
    bool HasMoreElements();
    // The element; none when the enumeration gives an empty value.
    ComPtr<IDispatch> NextElement();

private:
    ComPtr<IDispatch> enumP_;
    DISPID nextElementId_ = -1;
    DISPID hasMoreElementsId_ = -1;
};
