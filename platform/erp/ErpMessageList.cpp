/*
 * Holds the ERP's message texts and answers their count and one message by its index from 0. Each
 * item call builds a new ErpMessage that shares the list's lock and source, so the list itself
 * holds only the texts.
 */
#include "erp/ErpMessageList.h"

#include "erp/ErpMessage.h"
#include "erp/dispids/Answers.h"

ErpMessageList::ErpMessageList(std::vector<std::string> texts, Lock lock, std::wstring source)
    : ErpDispatch(std::move(lock), std::move(source)), texts_(std::move(texts))
{
}

const ErpMembers& ErpMessageList::Members() const
{
    // Built once for all instances; each lambda reaches its instance through the self argument.
    static const ErpMembers members = {
        {ErpDispid::Answers::MessageCount,
         L"count",
         {},
         [](ErpDispatch& self, ErpCall& call)
         { call.result = Variant(static_cast<int32_t>(static_cast<ErpMessageList&>(self).texts_.size())); }},
        {ErpDispid::Answers::MessageItem,
         L"item",
         {VT_I4},
         [](ErpDispatch& self, ErpCall& call)
         {
             auto& list = static_cast<ErpMessageList&>(self);
             const int32_t index = call.Int(0);
             // Negative and past-the-end indexes both fail with DISP_E_BADINDEX; with three texts,
             // index 3 reports "there is no message 3 of 3".
             if (index < 0 || static_cast<size_t>(index) >= list.texts_.size())
             {
                 ThrowComError(DISP_E_BADINDEX, L"there is no message " + std::to_wstring(index) + L" of " +
                                                    std::to_wstring(list.texts_.size()));
             }
             call.result = ErpObjectVariant(
                 ComPtr<IDispatch>::Adopt(new ErpMessage(list.texts_[static_cast<size_t>(index)],
                                                         list.SharedLock(), list.Source()))
                     .get());
         }},
    };
    return members;
}
