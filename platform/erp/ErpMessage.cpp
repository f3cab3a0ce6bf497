/*
 * A dispatch object that answers one message text through its single member. The text is fixed at
 * construction, and the lock and source are passed on to ErpDispatch.
 */
#include "erp/ErpMessage.h"

#include "erp/dispids/Answers.h"

ErpMessage::ErpMessage(std::string text, Lock lock, std::wstring source)
    : ErpDispatch(std::move(lock), std::move(source)), text_(std::move(text))
{
}

const ErpMembers& ErpMessage::Members() const
{
    static const ErpMembers members = {
        {ErpDispid::Answers::MessageText,
         L"text",
         {},
         [](ErpDispatch& self, ErpCall& call)
         { call.result = ErpTextVariant(static_cast<ErpMessage&>(self).text_); }},
    };
    return members;
}
