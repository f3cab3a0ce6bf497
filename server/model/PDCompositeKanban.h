#pragma once
// The production and supplier kanbans together: builds both kanban indexes over them and links
// every kanban to the production kanban it depends on. Each back end's composite names the place
// its check of a request for an object is logged at.
#include "model/PDCompositeClass.h"

class PDCompositeKanban : public PDCompositeClass
{
public:
    PDCompositeKanban(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmAssertSource, int prmAssertLine);
    void LoadAllObjects() override;
};
