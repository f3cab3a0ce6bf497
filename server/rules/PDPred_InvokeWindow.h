#pragma once
// "InvokeWindow"(Database, StatusHandle, Text, Question, -Answer): posts the question document,
// with the goal's warnings and navigations put before its "</DXQuestion>", on the request's status
// record and waits for the client's answer (polled every 500 ms, at most 600 times); binds the
// answer, or fails when none came, the record went away or the handle is -1. Asking while the run
// holds the database lock is a goal exception: the clients would be locked out while it waits.
#include "deducta/DXBindAndWait.h"

#include <atomic>

class DXInvokeWindowDS;

class PDPred_InvokeWindow : public DXBindAndWait
{
public:
    explicit PDPred_InvokeWindow(std::vector<DXArg*> prmArgs);

    bool Evaluate(DXTransaction* prmTrnP, int prmLevel, DXCallState* prmCallStateP) override;

    // The data's response becomes the record's answer; false when the record is gone.
    virtual bool ReadResponse(DXCallState* prmCallStateP);
    // Posts the data's request on the record with an empty answer and the pending flag on, in one
    // step; false when the record is gone.
    virtual bool BeginWait(DXCallState* prmCallStateP);
    // The pending flag off (when the record is still there); the data stops waiting.
    virtual void EndWait(DXCallState* prmCallStateP);
    // Puts the goal's warnings into the data's request; false, with nothing inserted, when the
    // request has no "</DXQuestion>".
    virtual bool PostQuestion(DXCallState* prmCallStateP);

    // The wait's pace; tests shorten it.
    static void SetPolling(int prmIntervalMillis, int prmCount);
    static constexpr int theIntervalMillis = 500;
    static constexpr int thePollCount = 600;

    static constexpr const wchar_t* theLockedText = L"A question was asked while the database was locked.";

private:
    static DXInvokeWindowDS* Data(DXCallState* prmCallStateP);

    static std::atomic<int> intervalMillis_;
    static std::atomic<int> pollCount_;
};
