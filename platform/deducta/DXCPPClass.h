#pragma once
// A native class as the rules see it: a name, methods ('Class.Method'(Object, Args..., Result))
// and static methods ('Class.Method'(Args..., Result)).
#include "deducta/DXCPPFunction.h"
#include "deducta/DXCPPMethod.h"

#include <memory>
#include <vector>

class DXCPPClass
{
public:
    explicit DXCPPClass(const HCString& prmName);
    ~DXCPPClass();
    DXCPPClass(const DXCPPClass&) = delete;
    DXCPPClass& operator=(const DXCPPClass&) = delete;

    // Take ownership.
    void AddMethod(DXCPPMethod* prmMethodP);
    void AddStaticMethod(DXCPPFunction* prmFunctionP);

    const HCString& GetName() const { return name_; }
    const std::vector<std::unique_ptr<DXCPPMethod>>& GetMethods() const { return methods_; }
    const std::vector<std::unique_ptr<DXCPPFunction>>& GetStaticMethods() const { return staticMethods_; }

private:
    HCString name_;
    std::vector<std::unique_ptr<DXCPPMethod>> methods_;
    std::vector<std::unique_ptr<DXCPPFunction>> staticMethods_;
};
