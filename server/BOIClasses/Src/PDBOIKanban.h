#pragma once
// The production and supplier kanbans together: builds both kanban indexes over them and links
// every kanban to the production kanban it depends on.
#include "PDCOLEKanban.h"

class PDBOIKanban : public PDCOLEKanban
{
public:
    PDBOIKanban(PDMeta* prmMetaP, int32_t prmClsId);
};
