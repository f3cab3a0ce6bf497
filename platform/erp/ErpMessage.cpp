#include "erp/ErpMessage.h"

ErpMessage::ErpMessage(std::string text, Lock lock, std::wstring source)
    : ErpDispatch(std::move(lock), std::move(source)), text_(std::move(text))
{
}

const ErpMembers& ErpMessage::Members() const
{
    static const ErpMembers members = {
        {129,
         L"text",
         {},
         [](ErpDispatch& self, ErpCall& call)
         { call.result = ErpTextVariant(static_cast<ErpMessage&>(self).text_); }},
    };
    return members;
}
