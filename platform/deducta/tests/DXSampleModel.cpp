/*
 * Implements the sample model and registers it with the engine: native classes and functions that
 * rules call, an exception translator, and three external predicates whose creation callbacks
 * record each use for the tests. RegisterSampleModel runs RegisterOnce a single time per process
 * through std::call_once. Each predicate callback checks its options and argument count. It then
 * either refuses the use (recording it and logging DX_WRONG_USE) or records it and sets
 * predicateP_ to a new predicate built from DXSimpleArg arguments. At evaluation, Note and Wait
 * first check that their inputs are bound, Tally keeps its count in the call state's specific
 * data, and Wait blocks until ReleaseSampleWaits opens its condition.
 */
#include "DXSampleModel.h"

#include "deducta/DXBind1Time.h"
#include "deducta/DXBindAndWait.h"
#include "deducta/DXCPPClass.h"
#include "deducta/DXCPPFunctionNArg.h"
#include "deducta/DXCPPMethodNArg.h"
#include "deducta/DXCallState.h"
#include "deducta/DXErrorBoundary.h"
#include "deducta/DXGoal.h"
#include "deducta/DXLog.h"
#include "deducta/DXParser.h"
#include "deducta/DXSimpleArg.h"
#include "halcyn/HCException.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Incremented by ~SampleBin, so tests can count how many bins were actually deleted.
std::atomic<int> SampleBin::freed{0};
// Counts the calls to every Echo instantiation, EchoItem and Bump.
std::atomic<int> sampleCalls{0};

// The store happens either way; only the return value tells whether it changed. SetQuantity(5) on
// I1, created with 5, returns false.
bool SampleItem::SetQuantity(int prmQuantity)
{
    bool changed = quantity_ != prmQuantity;
    quantity_ = prmQuantity;
    return changed;
}

// Appends 0 to prmCount-1 and returns the new size. Add(3) on an empty bin gives contents 0,1,2
// and returns 3; a zero or negative count adds nothing.
unsigned int SampleBin::Add(int prmCount)
{
    for (int i = 0; i < prmCount; ++i)
        contents_.push_back(i);
    return Size();
}

// A null holder prints "null". A bin of 101 throws, while one of exactly 100 prints "Bin\nSize =
// 100\n".
HCString SampleBinHolder::Print() const
{
    if (!objectP_)
        return L"null";
    if (objectP_->Size() > 100)
        throw std::runtime_error("bin too large to print");
    return HCString::Formatted(L"Bin\nSize = %u\n", objectP_->Size());
}

// The map owns both entries: I1 is a plain item with quantity 5, and P1 is a SamplePart with
// quantity 2 and weight 2.5.
SampleRegistry::SampleRegistry()
{
    items_[L"I1"] = std::make_unique<SampleItem>(L"I1", 5);
    items_[L"P1"] = std::make_unique<SamplePart>(L"P1", 2, 2.5);
}

SampleItem* SampleRegistry::Find(const HCString& prmCode) const
{
    auto it = items_.find(prmCode);
    // An unknown code gives nullptr rather than inserting an entry, which operator[] would do.
    return it == items_.end() ? nullptr : it->second.get();
}

// A null registry counts as not found. The message is written only on failure and is otherwise
// left as the caller passed it.
bool SampleRegistry::FindItem(SampleRegistry* prmRegistryP, const HCString& prmCode, SampleItem*& prmItemP,
                              HCString& prmMessage)
{
    prmItemP = prmRegistryP ? prmRegistryP->Find(prmCode) : nullptr;
    if (!prmItemP)
        prmMessage = L"The item " + prmCode + L" does not exist!";
    return prmItemP != nullptr;
}

namespace
{
template <class T> T Echo(T prmValue)
{
    ++sampleCalls;
    return prmValue;
}

SampleItem* EchoItem(SampleItem* prmItemP)
{
    ++sampleCalls;
    return prmItemP;
}

// The out argument receives the counter after this call's increment, so the first Bump in a fresh
// process yields 1.
void Bump(int& prmCount)
{
    prmCount = ++sampleCalls;
}

// Split(Text, out Head, out Tail, out Code) -> bool: at the first ":"; Code is the head's length.
bool Split(const HCString& prmText, HCString& prmHead, HCString& prmTail, long& prmCode)
{
    // Splits at the first colon only: "ab:cd:e" gives head "ab", tail "cd:e" and code 2. With no
    // colon it returns false and leaves all three outputs untouched.
    std::size_t colon = prmText.Find(L':');
    if (colon == HCString::npos)
        return false;
    prmHead = prmText.SubStr(0, colon);
    prmTail = prmText.SubStr(colon + 1);
    prmCode = static_cast<long>(colon);
    return true;
}

void CreateBin(SampleBin*& prmBinP)
{
    prmBinP = new SampleBin;
}

// Deleting runs ~SampleBin, which raises freed. Nulling the pointer stops the caller's value from
// keeping a dangling bin, and a null input is harmless because deleting nullptr does nothing.
void ClearBin(SampleBin*& prmBinP)
{
    delete prmBinP;
    prmBinP = nullptr;
}

// Fail(Mode, out Result): 1 a server error, 2 a core-library exception, 3 anything else.
int Fail(int prmMode)
{
    // Mode 1's SampleServerError is the only case the translator in RegisterOnce rewrites, giving
    // "-2146696946||the kanban is not reserved". Any mode other than 1 to 3 is returned unchanged.
    switch (prmMode)
    {
    case 1:
        throw SampleServerError(-2146696946, L"the kanban is not reserved");
    case 2:
        throw HCException(L"core library failure", false);
    case 3:
        throw 42;
    default:
        return prmMode;
    }
}

// Join(out Text, Separator, Values...): the values' texts joined by the separator.
class SampleJoin : public DXCPPFunction
{
public:
    SampleJoin() : DXCPPFunction(L"Join") {}
    bool IsVariableArgs() const override { return true; }
    // Two fixed values, the output text and the separator, come before any number of joined
    // values.
    std::size_t GetNbValues() const override { return 2; }
    bool HasResult() const override { return false; }
    int GetTypeCode(std::size_t prmPos) const override
    {
        CheckPosition(prmPos);
        return DXValue::STRINGI;
    }
    // Position 0 is the output and every later position is an input; CheckPosition guards both
    // this method and GetTypeCode.
    DXDirection GetDirection(std::size_t prmPos) const override
    {
        CheckPosition(prmPos);
        return prmPos == 0 ? DXDirection::Out : DXDirection::In;
    }
    // Values start at index 2 and the separator goes before each value except the first. Join(T,
    // "-", a, b, c) gives "a-b-c", and with no values T is the empty text.
    void Invoke(std::vector<DXValue>& prmValues) override
    {
        CheckValueCount(prmValues);
        HCString text;
        for (std::size_t i = 2; i < prmValues.size(); ++i)
        {
            if (i > 2)
                text += prmValues[1].GetString();
            text += prmValues[i].AsText();
        }
        prmValues[0].SetString(text);
    }
};

std::mutex usesMutex;
// Every use seen by any callback since the process started; nothing clears it, and usesMutex
// guards it.
std::vector<SampleUse> uses;

// Copies each argument's name and text, the options, and the parser's current file and line. The
// lock is held only for the append, and the caller gets its own copy back.
SampleUse Record(DXExtPredicateCallbackArgs* prmArgsP, bool prmAccepted)
{
    SampleUse use;
    use.predicate = prmArgsP->predicateName_;
    for (const DXCallArgument& argument : prmArgsP->args_)
    {
        use.names.push_back(argument.name.GetNameAsString());
        use.texts.push_back(argument.text);
    }
    use.options = prmArgsP->options_;
    use.fileName = prmArgsP->parserP_->Filename();
    use.lineNumber = prmArgsP->parserP_->LineNumber();
    use.hasTransaction = prmArgsP->dbTrnP_ != nullptr;
    use.accepted = prmAccepted;
    std::lock_guard<std::mutex> lock(usesMutex);
    uses.push_back(use);
    return use;
}

void RefuseUse(DXExtPredicateCallbackArgs* prmArgsP)
{
    Record(prmArgsP, false);
    DXLogError(prmArgsP->dbTrnP_, DX_WRONG_USE, 2, prmArgsP->predicateName_, prmArgsP->parserP_->LineNumber(),
               prmArgsP->parserP_->Filename());
}

// A NONE kind marks an output, which gets a STRINGI argument; every other entry is an input of
// that kind. prmKinds indexes into args_, so callers check the argument count first. The new
// arguments are handed to the predicate's constructor.
std::vector<DXArg*> Inputs(DXExtPredicateCallbackArgs* prmArgsP, std::vector<DXValue::Kind> prmKinds)
{
    std::vector<DXArg*> args;
    for (std::size_t i = 0; i < prmKinds.size(); ++i)
    {
        bool output = prmKinds[i] == DXValue::NONE;
        args.push_back(new DXSimpleArg(prmArgsP->args_[i].name.GetNameAsString(),
                                       output ? DXValue::STRINGI : prmKinds[i], prmArgsP->args_[i].text,
                                       output, true));
    }
    return args;
}

// Checks the first prmCount arguments only while enableDynamicErrorCheck is set. The first unbound
// one is logged by name and makes it return false, so later arguments go unchecked.
bool CheckInputs(DXCallState* prmStateP, std::size_t prmCount)
{
    for (std::size_t i = 0; i < prmCount; ++i)
        if (enableDynamicErrorCheck && !GetArgPFromAPS(prmStateP, i)->GetValP())
        {
            DXLogError(prmStateP->GetTransactionP(), DX_UNBOUND_INPUT, 2,
                       GetArgPFromAPS(prmStateP, i)->Name().GetNameAsString());
            return false;
        }
    return true;
}

// Note([Option], Text): adds Text to the goal's warnings, as an error when the option is ERROR.
class SampleNote : public DXBind1Time
{
public:
    SampleNote(std::vector<DXArg*> prmArgs, bool prmError)
        : DXBind1Time(L"Note", std::move(prmArgs), true), error_(prmError)
    {
    }
    // A false return just fails the goal branch, which is why notes(_, "b") yields no solutions
    // and only a log entry.
    bool Evaluate(DXTransaction*, int, DXCallState* prmStateP) override
    {
        if (!CheckInputs(prmStateP, 1))
            return false;
        prmStateP->GetGoalP()->AddWarningMessage(GetArgPFromAPS(prmStateP, 0)->GetValP()->GetString(),
                                                 error_);
        return true;
    }

private:
    // True when the use's option was exactly "ERROR"; any other option, such as "warning", gives a
    // plain warning.
    bool error_;
};

struct SampleTallyData : DXSpecificDS
{
    int count = 0;
};

// Tally(-N): N is how often this use has run in the current goal (its specific data).
class SampleTally : public DXBind1Time
{
public:
    explicit SampleTally(std::vector<DXArg*> prmArgs) : DXBind1Time(L"Tally", std::move(prmArgs), true) {}
    // The specific data is created on the first run in a call state and then survives for later
    // runs in it. That makes tally_three give [1,2,3] and a following tally give 4, while a new
    // goal starts again at 1.
    bool Evaluate(DXTransaction*, int, DXCallState* prmStateP) override
    {
        auto* dataP = static_cast<SampleTallyData*>(prmStateP->GetSpecificDS());
        if (!dataP)
        {
            dataP = new SampleTallyData;
            prmStateP->SetSpecificDS(dataP);
        }
        ++dataP->count;
        // The output is bound from a temporary source value; Bind is given this source, not the
        // counter itself.
        DXSimpleArg source(L"toBind", DXValue::INT, HCString(), false, true);
        DXValue value;
        value.SetInteger(DXValue::INT, dataP->count);
        source.SetVal(value);
        return GetArgPFromAPS(prmStateP, 0)->Bind(&source, 1);
    }
};

std::mutex waitMutex;
std::condition_variable waitReleased;
// Never reset, so after one release every later negative wait returns at once.
bool waitsReleased = false;

// Wait(+Milliseconds, -Out): sleeps (a negative time: until ReleaseSampleWaits), then binds Out to
// "done".
class SampleWait : public DXBindAndWait
{
public:
    explicit SampleWait(std::vector<DXArg*> prmArgs) : DXBindAndWait(L"Wait", std::move(prmArgs), true) {}
    bool Evaluate(DXTransaction*, int, DXCallState* prmStateP) override
    {
        if (!CheckInputs(prmStateP, 1))
            return false;
        // A non-integer value here is rejected before Evaluate runs, with the engine error "Wait
        // argument Milliseconds: an integer expected".
        const int64_t millis = GetArgPFromAPS(prmStateP, 0)->GetValP()->GetInteger();
        if (millis < 0)
        {
            std::unique_lock<std::mutex> lock(waitMutex);
            // The predicate form returns at once if the release came before the wait began, and
            // ignores spurious wakeups. The one-minute cap bounds the wait when no release comes.
            waitReleased.wait_for(lock, std::chrono::minutes(1), [] { return waitsReleased; });
        }
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(millis));
        DXSimpleArg source(L"toBind", DXValue::STRINGI, HCString(), false, true);
        DXValue value;
        value.SetString(L"done");
        source.SetVal(value);
        return GetArgPFromAPS(prmStateP, 1)->Bind(&source, 1);
    }
};

void RegisterOnce()
{
    // Rethrowing the current exception inside try lets the translator test its type. Only
    // SampleServerError becomes "code||text" and returns true; anything else returns false and is
    // left to other handling.
    DXErrorBoundary::AddExceptionTranslator(
        [](HCString& prmText)
        {
            try
            {
                throw;
            }
            catch (const SampleServerError& e)
            {
                prmText = HCString::Formatted(L"%ld||%ls", e.GetCode(), e.GetText().c_str());
                return true;
            }
            catch (...)
            {
                return false;
            }
        });
    // Bins are owned by the values that hold them, and SampleBinHolder supplies how they print.
    DXObjectType::Of<SampleBin>().SetOwnedByValue(true);
    DXObjectType::Of<SampleBin>().SetHolder<SampleBinHolder>();

    auto* item = new DXCPPClass(L"Item");
    item->AddMethod(new DXCPPMethod0Arg(L"GetCode", &SampleItem::GetCode));
    item->AddMethod(new DXCPPMethod0Arg(L"GetQuantity", &SampleItem::GetQuantity));
    item->AddMethod(new DXCPPMethod1Arg(L"SetQuantity", &SampleItem::SetQuantity));
    item->AddMethod(new DXCPPMethod1Arg(L"SameAs", &SampleItem::SameAs));
    // Find is static and takes the registry as its first argument; its bool result and two out
    // arguments match SampleRegistry::FindItem.
    item->AddStaticMethod(new DXCPPFunction4Arg(L"Find", &SampleRegistry::FindItem));
    DXParser::AddCppClass(item);

    auto* part = new DXCPPClass(L"Part");
    part->AddMethod(new DXCPPMethod0Arg(L"GetWeight", &SamplePart::GetWeight));
    DXParser::AddCppClass(part);

    auto* bin = new DXCPPClass(L"Bin");
    bin->AddMethod(new DXCPPMethod1Arg(L"Add", &SampleBin::Add));
    bin->AddMethod(new DXCPPMethod0Arg(L"Size", &SampleBin::Size));
    DXParser::AddCppClass(bin);

    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoBool", &Echo<bool>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoInt", &Echo<int>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoUInt", &Echo<unsigned int>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoLong", &Echo<long>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoULong", &Echo<unsigned long>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoReal", &Echo<double>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoDateTime", &Echo<HCDateTimeEx>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoDate", &Echo<HCDateEx>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoText", &Echo<HCString>));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"EchoItem", &EchoItem));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"Bump", &Bump));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"Fail", &Fail));
    DXParser::AddCppFunction(new DXCPPFunction4Arg(L"Split", &Split));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"CreateBin", &CreateBin));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"ClearBin", &ClearBin));
    DXParser::AddCppFunction(new SampleJoin);

    // Note needs exactly one option and one argument, for example a use with option "warning" and
    // argument First. Anything else is refused at load.
    DXParser::RegisterExternalPredicate(L"Note",
                                        [](DXExtPredicateCallbackArgs* prmArgsP)
                                        {
                                            if (prmArgsP->options_.size() != 1 || prmArgsP->args_.size() != 1)
                                                return RefuseUse(prmArgsP);
                                            Record(prmArgsP, true);
                                            prmArgsP->predicateP_ =
                                                new SampleNote(Inputs(prmArgsP, {DXValue::STRINGI}),
                                                               prmArgsP->options_[0] == L"ERROR");
                                        });
    // Tally takes no options and one output argument, so its two-argument use is refused.
    DXParser::RegisterExternalPredicate(L"Tally",
                                        [](DXExtPredicateCallbackArgs* prmArgsP)
                                        {
                                            if (!prmArgsP->options_.empty() || prmArgsP->args_.size() != 1)
                                                return RefuseUse(prmArgsP);
                                            Record(prmArgsP, true);
                                            prmArgsP->predicateP_ =
                                                new SampleTally(Inputs(prmArgsP, {DXValue::NONE}));
                                        });
    // Wait takes no options, an integer input and an output.
    DXParser::RegisterExternalPredicate(
        L"Wait",
        [](DXExtPredicateCallbackArgs* prmArgsP)
        {
            if (!prmArgsP->options_.empty() || prmArgsP->args_.size() != 2)
                return RefuseUse(prmArgsP);
            Record(prmArgsP, true);
            prmArgsP->predicateP_ = new SampleWait(Inputs(prmArgsP, {DXValue::INT, DXValue::NONE}));
        });
}
} // namespace

// The flag is set under the lock so that a waiter checking its predicate cannot miss it.
// Notification follows once the lock is released.
void ReleaseSampleWaits()
{
    {
        const std::lock_guard<std::mutex> lock(waitMutex);
        waitsReleased = true;
    }
    waitReleased.notify_all();
}

void RegisterSampleModel()
{
    static std::once_flag once;
    std::call_once(once, RegisterOnce);
}

// Returns a copy taken under the lock, so tests can iterate over it while callbacks keep
// appending.
std::vector<SampleUse> SampleUses()
{
    std::lock_guard<std::mutex> lock(usesMutex);
    return uses;
}
