#pragma once
// The kanban composite of the OLE DB back end.
#include "model/PDCompositeKanban.h"

class PDCOLEKanban : public PDCompositeKanban
{
public:
    PDCOLEKanban(PDMeta* prmMetaP, int32_t prmClsId);
};
