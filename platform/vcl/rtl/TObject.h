#pragma once
// Root of the layer's classes, with run-time class names. A class names itself and its parent with
// VCL_CLASS at the top of its body; ClassName() and InheritsFrom() then answer with the exact names
// that registry keys, trace lines and the test agent use.
#include "vcl/rtl/VclString.h"

struct TClassInfo
{
    const wchar_t* Name;
    const TClassInfo* Parent; // nullptr for TObject

    bool InheritsFrom(const String& prmName) const;
    bool InheritsFrom(const TClassInfo& prmClass) const;
};

// Leaves the class body in public access.
#define VCL_CLASS(ClassT, ParentT)                                                                           \
public:                                                                                                      \
    static const TClassInfo& StaticClassInfo()                                                               \
    {                                                                                                        \
        static const TClassInfo info{L## #ClassT, &ParentT::StaticClassInfo()};                              \
        return info;                                                                                         \
    }                                                                                                        \
    const TClassInfo& ClassInfo() const override                                                             \
    {                                                                                                        \
        return StaticClassInfo();                                                                            \
    }

class TObject
{
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }

    String ClassName() const { return ClassInfo().Name; }
    // The parent's name; empty for TObject.
    String ClassParentName() const;
    bool InheritsFrom(const String& prmName) const { return ClassInfo().InheritsFrom(prmName); }
    bool InheritsFrom(const TClassInfo& prmClass) const { return ClassInfo().InheritsFrom(prmClass); }
};
