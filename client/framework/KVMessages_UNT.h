#pragma once
// The client's user-visible texts, by id (12000 to 12201).
#include "vcl/rtl/VclString.h"

constexpr int KVFirstMessageId = 12000;
constexpr int KVLastMessageId = 12201;

// The text of message Id; "No translation" for an id without one.
void LoadMessage(int Id, String& Text);
String LoadMessage(int Id);
