#pragma once
// The client's user-visible texts, by id: the board client's (12000 to 12201) and those of the
// duration, date and Boolean texts of the dataset fields (14659 to 14670, 14709, 14710).
#include "vcl/rtl/VclString.h"

constexpr int KVFirstMessageId = 12000;
constexpr int KVLastMessageId = 12201;

// The text of message Id; "No translation" for an id without one.
void LoadMessage(int Id, String& Text);
String LoadMessage(int Id);
