/*
 * Wraps an ERP enumeration reached through IDispatch. Attach holds the enumeration and resolves
 * the dispids of its methods; HasMoreElements and NextElement then call those methods by dispid.
 */
#include "boi/PDBOIIterator.h"

#include "boi/PDBOIDispatch.h"
#include "model/PDLog.h"

void PDBOIIterator::Attach(IDispatch* prmEnumerationP)
{
    // Reattaching the same pointer keeps the reference already held.
    if (prmEnumerationP != enumP_.get())
        enumP_ = ComPtr<IDispatch>(prmEnumerationP);
    if (!enumP_)
        ThrowComError(E_POINTER);
    // A value of -1 means the name has not been looked up yet.
    if (nextElementId_ == -1)
        nextElementId_ = PDBOIDispatch::IdOfName(enumP_.get(), L"nextElement");
    if (hasMoreElementsId_ == -1)
        hasMoreElementsId_ = PDBOIDispatch::IdOfName(enumP_.get(), L"hasMoreElements");
    DISPID fetchSizeId = -1;
    if (!PDBOIDispatch::TryIdOfName(enumP_.get(), L"setFetchSize", fetchSizeId))
    {
        LogMessage(L"Unable to set the read batch size.", 2);
        return;
    }
    PDBOIDispatch::Call(enumP_.get(), fetchSizeId, {Variant(theFetchSize)});
}

bool PDBOIIterator::HasMoreElements()
{
    Variant answer = PDBOIDispatch::Call(enumP_.get(), hasMoreElementsId_);
    // An answer that is not VT_BOOL is converted to VT_I4, and any nonzero value counts as true;
    // for example, 2 gives true.
    if (answer.Type() != VT_BOOL && FAILED(answer.ChangeType(VT_I4)))
        ThrowComError(DISP_E_TYPEMISMATCH);
    return answer.Type() == VT_BOOL ? answer.boolVal != 0 : answer.lVal != 0;
}

ComPtr<IDispatch> PDBOIIterator::NextElement()
{
    return PDBOIDispatch::ToObject(PDBOIDispatch::Call(enumP_.get(), nextElementId_));
}
