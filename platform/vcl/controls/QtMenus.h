#pragma once
// The layer's bridge between its menus and Qt. Only the layer's sources and the tests' support
// include it.
#include "vcl/controls/TMenuItem.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

struct TMenuItemImpl
{
    QPointer<QAction> Action;    // owned; none for a menu's root item
    QPointer<QWidget> Container; // owned: the QMenu of a submenu, or a menu's bar or popup
};

// Puts the item on a widget that its OnAdvancedDrawItem paints, before it joins an owner-drawn menu.
void MakeOwnerDrawn(TMenuItem& prmItem);

// A caption without its accelerator marks.
String StripAccelerator(const String& prmCaption);
