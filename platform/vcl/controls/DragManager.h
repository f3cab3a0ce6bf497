#pragma once
// The layer's in-process drag and drop, driven by an application-level mouse filter rather than the
// system's drag and drop (which is asynchronous and has no use offscreen). Only sources of the
// layer include it.
#include "vcl/controls/TControl.h"

#include <QPoint>

// The screen point of the last mouse press, where an armed drag measures its threshold from.
void NoteMousePress(const QPoint& prmGlobal);
void DragBegin(TControl& prmSource, bool prmImmediate, int prmThreshold);
bool DragIsSource(const TControl& prmControl);
// A control being freed takes no further part in the drag.
void DragForget(const TControl& prmControl);
