#pragma once
// The loader class of the test back end: one per class id, made of the function that builds an
// object of its kind and the function that loads its table. A composite has no builder and names
// the class ids it gathers.
#include "model/PDClass.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"

#include <functional>
#include <vector>

class TestClass : public PDClass
{
public:
    using Builder = std::function<PDObj*(TestClass&, bool)>;
    using Loader = std::function<void(TestClass&)>;

    TestClass(PDMeta* prmMetaP, int32_t prmClsId, Builder prmBuilder, Loader prmLoader,
              std::vector<int32_t> prmSubClassIds = {})
        : PDClass(prmMetaP, prmClsId), builder_(std::move(prmBuilder)), loader_(std::move(prmLoader)),
          subClassIds_(std::move(prmSubClassIds))
    {
    }

    PDObj* NewObject(const bool& prmReuse) override
    {
        if (!builder_)
        {
            LogAssertion(L"(\"Default assertion failed\", 0)", L"tests/TestClass", __LINE__);
            return nullptr;
        }
        return builder_(*this, prmReuse);
    }
    void LoadAllObjects() override
    {
        if (loader_)
            loader_(*this);
    }
    void Initialize() override
    {
        for (int32_t clsId : subClassIds_)
            GetSubClassPV().push_back(GetMetaP()->GetClassP(clsId));
    }
    void GetNetList(const HCDateTimeEx&, const HCDateTimeEx&) override {}
    void ApplyNotification(PDNotification*) override {}

    // A new object of type T of this class; the builders are made of it.
    template <class T> T* Make(bool prmReuse = false) { return MakeObject<T>(prmReuse); }
    template <class T> static Builder BuilderOf()
    {
        return [](TestClass& prmClass, bool prmReuse) -> PDObj* { return prmClass.Make<T>(prmReuse); };
    }

private:
    Builder builder_;
    Loader loader_;
    std::vector<int32_t> subClassIds_;
};
