#pragma once

// The dispatch ids of the answer of a completion or a line-balance choice, its message list and messages: the
// stand-in answers by them and the business-object back end calls by them, so both read this one table.

#include "com/Unknown.h"

namespace ErpDispid::Answers
{

// The answer.
inline constexpr DISPID CompletionErrorFlag = 108;
inline constexpr DISPID LineBalanceErrorFlag = 109;
inline constexpr DISPID Messages = 101;

// The message list.
inline constexpr DISPID MessageCount = 112;
inline constexpr DISPID MessageItem = 106;

// A message.
inline constexpr DISPID MessageText = 129;

} // namespace ErpDispid::Answers
