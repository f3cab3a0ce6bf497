#pragma once

// Where the layer reports what it refuses or cannot do (a connection closed for a bad frame, a failed
// authentication, a server that did not start): standard error unless a program sets its own sink.
// Messages never hold a key, a MAC or a call's arguments.

#include <functional>
#include <string>

void SetComLogSink(std::function<void(const std::string& message)> sink);
void ComLog(const std::string& message);
