#pragma once
// The kanban composite of the business-object back end.
#include "model/PDCompositeKanban.h"

class PDBOIKanban : public PDCompositeKanban
{
public:
    PDBOIKanban(PDMeta* prmMetaP, int32_t prmClsId);
};
