/*
 * Stores the message with a UTF-8 copy, refreshed on every change, for what().
 */
#include "vcl/rtl/SysExceptions.h"

Exception::Exception(String prmMessage) : message_(std::move(prmMessage)), utf8_(StringToUtf8(message_)) {}

void Exception::SetMessage(String prmMessage)
{
    message_ = std::move(prmMessage);
    utf8_ = StringToUtf8(message_);
}
