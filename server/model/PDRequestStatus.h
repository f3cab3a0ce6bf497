#pragma once
// The record through which one scheduler-assistant request talks to its client: the question
// waiting for an answer, the answer and the result. Its fields are read and written only under the
// database's request-status section.
#include "halcyn/HCString.h"

#include <chrono>
#include <cstdint>
#include <utility>

class PDRequestStatus
{
public:
    explicit PDRequestStatus(int32_t prmHandle) : handle_(prmHandle) {}

    int32_t GetHandle() const { return handle_; }
    bool IsQuestionPending() const { return questionPending_; }
    void SetQuestionPending(bool prmPending) { questionPending_ = prmPending; }
    bool IsRunning() const { return running_; }
    void SetRunning(bool prmRunning) { running_ = prmRunning; }
    bool IsFinished() const { return finished_; }
    void SetFinished(bool prmFinished)
    {
        finished_ = prmFinished;
        finishedAt_ = std::chrono::steady_clock::now();
    }
    // When the run finished: a result nobody collects is dropped some time after.
    std::chrono::steady_clock::time_point GetFinishedAt() const { return finishedAt_; }
    // The XML question for the client.
    const HCString& GetRequest() const { return request_; }
    void SetRequest(const HCString& prmRequest) { request_ = prmRequest; }
    // The client's answer.
    const HCString& GetAnswer() const { return answer_; }
    void SetAnswer(const HCString& prmAnswer) { answer_ = prmAnswer; }
    // Empty when the request succeeded, else the code, "||" and the message.
    const HCString& GetResult() const { return result_; }
    void SetResult(HCString prmResult) { result_ = std::move(prmResult); }
    // The user the remoting layer named for the call that made the request; empty when it came from
    // inside the process.
    const HCString& GetOwner() const { return owner_; }
    void SetOwner(const HCString& prmOwner) { owner_ = prmOwner; }

private:
    int32_t handle_;
    bool questionPending_ = false;
    bool running_ = false;
    bool finished_ = false;
    std::chrono::steady_clock::time_point finishedAt_;
    HCString request_;
    HCString answer_;
    HCString result_;
    HCString owner_;
};
