#pragma once
// Which window lies on top at a point of the screen, as the user sees the windows: one shown or
// activated later lies over one before it, stay-on-top windows over the others and popup menus over
// all; a hint takes no input and covers nothing. The offscreen platform keeps no stacking of its own
// (its windows lie in the order they were made, and a raise does nothing there), so the layer keeps
// it, the same on every platform. Only sources of the layer include it.
class QPoint;
class QWidget;

// Follows the windows that show and are activated from now on; the application starts it.
void TrackWindowStacking();
// The visible window on top at a point of the screen; nullptr where there is none.
QWidget* TopWindowAt(const QPoint& prmGlobal);
// The widget a press at a point of the screen reaches: the child of the window on top there.
QWidget* WidgetAt(const QPoint& prmGlobal);
// The modal window that holds input to a window back; nullptr when input reaches it.
QWidget* ModalWindowBlocking(const QWidget& prmWindow);
