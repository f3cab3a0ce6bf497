#pragma once
// One of the two panes of a splitter; the splitter places it.
#include "vcl/controls/TWinControl.h"

class TRzSplitterPane : public TWinControl
{
    VCL_CLASS(TRzSplitterPane, TWinControl)

    explicit TRzSplitterPane(TComponent* prmOwner);
};
