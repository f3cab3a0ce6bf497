#pragma once
// A small native model for the engine layer's tests and for rulerun: items (with parts as a
// subclass) found in a registry, bins the rules create and drop, and a server-like exception.
#include "deducta/DXCPPObjectHolder.h"
#include "deducta/DXPolymorphicBase.h"
#include "halcyn/HCString.h"

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

// The polymorphic base the sample model's classes share, as the server's model classes do.
class SampleObject
{
public:
    virtual ~SampleObject() = default;
};

template <class T> struct DXPolymorphicBase<T, std::enable_if_t<std::is_base_of_v<SampleObject, T>>>
{
    using type = SampleObject;
};

class SampleItem : public SampleObject
{
public:
    SampleItem(const HCString& prmCode, int prmQuantity) : code_(prmCode), quantity_(prmQuantity) {}
    HCString GetCode() const { return code_; }
    int GetQuantity() const { return quantity_; }
    bool SetQuantity(int prmQuantity);
    bool SameAs(const SampleItem* prmOtherP) const noexcept { return prmOtherP == this; }

private:
    HCString code_;
    int quantity_;
};

class SamplePart : public SampleItem
{
public:
    SamplePart(const HCString& prmCode, int prmQuantity, double prmWeight)
        : SampleItem(prmCode, prmQuantity), weight_(prmWeight)
    {
    }
    double GetWeight() const { return weight_; }

private:
    double weight_;
};

// Created and dropped by the rules; its values own it. Counts how many bins were freed.
class SampleBin : public SampleObject
{
public:
    ~SampleBin() override { ++freed; }
    unsigned int Add(int prmCount);
    unsigned int Size() const { return static_cast<unsigned int>(contents_.size()); }
    static std::atomic<int> freed;

private:
    std::vector<int> contents_;
};

// A bin prints its size; a bin of more than 100 fails to print (printing must survive that).
class SampleBinHolder : public DXCPPObjectHolder<SampleBin>
{
public:
    using DXCPPObjectHolder<SampleBin>::DXCPPObjectHolder;
    HCString Print() const override;
};

class SampleRegistry
{
public:
    SampleRegistry();
    SampleItem* Find(const HCString& prmCode) const;

    // Item.Find(Registry, Code, out Item, out Message) -> bool
    static bool FindItem(SampleRegistry* prmRegistryP, const HCString& prmCode, SampleItem*& prmItemP,
                         HCString& prmMessage);

private:
    std::map<HCString, std::unique_ptr<SampleItem>> items_;
};

// The server's kind of exception: a code and a detail text.
class SampleServerError : public std::runtime_error
{
public:
    SampleServerError(long prmCode, const HCString& prmText)
        : std::runtime_error("sample server error"), code_(prmCode), text_(prmText)
    {
    }
    long GetCode() const { return code_; }
    const HCString& GetText() const { return text_; }

private:
    long code_;
    HCString text_;
};

// Registers the sample model once per process: classes Item (Part) and Bin, the echo functions
// of every value code, Split (out arguments), Join (variable arguments), Fail, Bump, CreateBin,
// ClearBin, and the external predicates Note (DXBind1Time), Tally (DXBind1Time with specific
// data) and Wait (DXBindAndWait).
void RegisterSampleModel();

// What the creation callbacks saw, for the tests.
struct SampleUse
{
    HCString predicate;
    std::vector<HCString> names;
    std::vector<HCString> texts;
    std::vector<HCString> options;
    HCString fileName;
    int lineNumber = 0;
    bool hasTransaction = false;
    bool accepted = false;
};
std::vector<SampleUse> SampleUses();

// How often each echo function and Bump ran.
extern std::atomic<int> sampleCalls;

// Wait with a negative time waits until the test releases it (at most a minute, so that a fault
// cannot hang a test): a blocked predicate whose end the test controls, not a clock.
void ReleaseSampleWaits();
