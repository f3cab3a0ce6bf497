#pragma once
// A goal that ended in an exception. Msg is the text of dx_goal_error(Text), else
// "-2147467259||" and the runtime's message.
#include "halcyn/HCString.h"

#include <exception>
#include <string>

class DXAPIGoalException : public std::exception
{
public:
    explicit DXAPIGoalException(const HCString& prmMessage);
    const HCString& Msg() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    HCString message_;
    std::string utf8_;
};
