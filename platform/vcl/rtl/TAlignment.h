#pragma once
// How a text stands in its box; controls and fields share it.
enum TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
