/*
 * Keeps a composite's two subclass ids and the place its object requests are logged at. Initialize
 * must run before loading, because until then the subclass list is empty and collection sees only
 * the composite's own table.
 */
#include "model/PDCompositeClass.h"

#include "model/PDLog.h"
#include "model/PDMeta.h"

PDCompositeClass::PDCompositeClass(PDMeta* prmMetaP, int32_t prmClsId, int32_t prmFirstSubClsId,
                                   int32_t prmSecondSubClsId, const wchar_t* prmAssertSource,
                                   int prmAssertLine)
    : PDClass(prmMetaP, prmClsId), firstSubClsId_(prmFirstSubClsId), secondSubClsId_(prmSecondSubClsId),
      assertSource_(prmAssertSource), assertLine_(prmAssertLine)
{
}

PDObj* PDCompositeClass::NewObject(const bool&)
{
    LogAssertion(L"(\"Default assertion failed\", 0)", assertSource_, assertLine_);
    return nullptr;
}

void PDCompositeClass::Initialize()
{
    // Appended in first-then-second order, which is the order CollectActiveObjects gathers them
    // in.
    GetSubClassPV().push_back(GetMetaP()->GetClassP(firstSubClsId_));
    GetSubClassPV().push_back(GetMetaP()->GetClassP(secondSubClsId_));
}
