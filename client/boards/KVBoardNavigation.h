#pragma once
// What a board window was asked to show: the Cell Leader Board keeps every navigation it was given,
// so that the main window's tests can tell what a start or a menu asked of it.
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
