#pragma once
// Sets the screen's cursor for a scope and gives the previous one back however the scope ends.
#include "vcl/forms/TScreen.h"

class TCursorScope
{
public:
    explicit TCursorScope(TCursor prmCursor) : saved_(Screen != nullptr ? Screen->Cursor() : crDefault)
    {
        if (Screen != nullptr)
        {
            Screen->SetCursor(prmCursor);
        }
    }
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;
    ~TCursorScope()
    {
        if (Screen != nullptr)
        {
            Screen->SetCursor(saved_);
        }
    }

private:
    TCursor saved_;
};
