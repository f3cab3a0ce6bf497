#pragma once
// What a board window was asked to show. The board windows here are placeholders that keep the
// calls; each board's own window replaces its placeholder.
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/VclString.h"

#include <vector>

struct TKVBoardNavigation
{
    String Id; // cell or kanban id
    int Mode = 0;
    TDateTime Date = 0;
    int Horizon = 0;
    int SequenceNumber = 0;
};

using TKVBoardNavigationList = std::vector<TKVBoardNavigation>;
