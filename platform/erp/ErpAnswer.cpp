/*
 * Builds the dispatch members of an answer object. It has an error flag, which is 1 when a refusal
 * text is present and 0 otherwise, and a messages list that holds that refusal or nothing. Build
 * makes one member table for each flag dispatch id. Members keeps one static table per kind and
 * picks one by kind_, so each table is built once and shared by every answer of that kind.
 */
#include "erp/ErpAnswer.h"

#include "erp/ErpMessageList.h"
#include "erp/dispids/Answers.h"

ErpAnswer::ErpAnswer(Kind kind, std::string refusal, Lock lock, std::wstring source)
    : ErpDispatch(std::move(lock), std::move(source)), kind_(kind), refusal_(std::move(refusal))
{
}

ComPtr<IDispatch> ErpAnswer::Make(Kind kind, const std::string& refusal, Lock lock, std::wstring source)
{
    return ComPtr<IDispatch>::Adopt(new ErpAnswer(kind, refusal, std::move(lock), std::move(source)));
}

ErpMembers ErpAnswer::Build(DISPID flag)
{
    return {
        {flag,
         L"errorFlag",
         {},
         [](ErpDispatch& self, ErpCall& call)
         { call.result = Variant(int32_t{static_cast<ErpAnswer&>(self).refusal_.empty() ? 0 : 1}); }},
        {ErpDispid::Answers::Messages,
         L"messages",
         {},
         [](ErpDispatch& self, ErpCall& call)
         {
             auto& answer = static_cast<ErpAnswer&>(self);
             std::vector<std::string> texts;
             if (!answer.refusal_.empty())
             {
                 texts.push_back(answer.refusal_);
             }
             // The message list shares this answer's lock and source.
             call.result = ErpObjectVariant(
                 ComPtr<IDispatch>::Adopt(
                     new ErpMessageList(std::move(texts), answer.SharedLock(), answer.Source()))
                     .get());
         }},
    };
}

const ErpMembers& ErpAnswer::Members() const
{
    static const ErpMembers completion = Build(ErpDispid::Answers::CompletionErrorFlag);
    static const ErpMembers lineBalance = Build(ErpDispid::Answers::LineBalanceErrorFlag);
    return kind_ == Kind::Completion ? completion : lineBalance;
}
