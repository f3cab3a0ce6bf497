#pragma once
// A class that reads no table: it gathers the objects of its two subclasses, which load before it,
// and builds what spans both (an index, the links between them).
#include "model/PDClass.h"

#include <cstdint>

class PDCompositeClass : public PDClass
{
public:
    // prmAssertSource and prmAssertLine name the place a request for an object is logged at.
    PDCompositeClass(PDMeta* prmMetaP, int32_t prmClsId, int32_t prmFirstSubClsId, int32_t prmSecondSubClsId,
                     const wchar_t* prmAssertSource, int prmAssertLine);

    // A composite builds no objects: a failed check, and none.
    PDObj* NewObject(const bool& prmReuse) override;
    // Registers the two subclasses, found at their positions in the class list.
    void Initialize() override;
    void GetNetList(const HCDateTimeEx&, const HCDateTimeEx&) override {}
    void ApplyNotification(PDNotification*) override {}

private:
    int32_t firstSubClsId_;
    int32_t secondSubClsId_;
    const wchar_t* assertSource_;
    int assertLine_;
};
