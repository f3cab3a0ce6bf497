#pragma once
// The shapes of the tree-diagram kit: node styles, image settings, arrow styles and the events.
#include "vcl/controls/ControlTypes.h"

#include <functional>

class TTreeNodeShape;

enum TTreeShapeStyle
{
    tssRectangle,
    tssRoundRectangle,
    tssEllipse,
    tssNone
};

enum TTreeImageAlignment
{
    iaAutomatic,
    iaTop,
    iaLeft,
    iaCenter
};

enum TTreeArrowStyle
{
    asNone,
    asSolid
};

using TTreeImageIndex = int;
constexpr TTreeImageIndex tiNone = -1;

using TTreeShapeEvent = std::function<void(TObject* Sender, TTreeNodeShape* Shape)>;
using TTreeExpandingEvent = std::function<void(TObject* Sender, TTreeNodeShape* Node, bool& Expand)>;
