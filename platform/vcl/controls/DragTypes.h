#pragma once
// The shapes of in-process drag and drop: the drag states and the events with the platform's
// signatures. Source is the drag object, or the source control when the drag has none of its own.
#include "vcl/rtl/TObject.h"

#include <functional>

class TDragObject;

enum TDragState
{
    dsDragEnter,
    dsDragLeave,
    dsDragMove
};

constexpr int DefaultDragThreshold = 3;

using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// Ends a drag in progress without a drop (the source hears OnEndDrag with no target).
void CancelDrag();
// A drag has started and not yet ended.
bool DragActive();
