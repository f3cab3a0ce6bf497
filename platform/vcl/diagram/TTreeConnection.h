#pragma once
// A line from one node to another, with an arrow style at each end.
#include "vcl/diagram/TreeTypes.h"

class TTreeConnection : public TObject
{
    VCL_CLASS(TTreeConnection, TObject)

    TTreeConnection(TTreeNodeShape* prmFromShape, TTreeNodeShape* prmToShape)
        : FromShape(prmFromShape), ToShape(prmToShape)
    {
    }

    TTreeNodeShape* FromShape;
    TTreeNodeShape* ToShape;
    TTreeArrowStyle ArrowFrom = asNone;
    TTreeArrowStyle ArrowTo = asNone;
};
