/*
 * The pane adds no behaviour of its own; the splitter sets its bounds.
 */
#include "vcl/controls/TRzSplitterPane.h"

TRzSplitterPane::TRzSplitterPane(TComponent* prmOwner) : TWinControl(prmOwner) {}
