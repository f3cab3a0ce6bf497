#pragma once
// The production and supplier kanbans together: builds both kanban indexes over them and links
// every kanban to the production kanban it depends on.
#include "PDCOLECompositeClass.h"

class PDCOLEKanban : public PDCOLECompositeClass
{
public:
    PDCOLEKanban(PDMeta* prmMetaP, int32_t prmClsId);
    void LoadAllObjects() override;

protected:
    // For the other back end's composite, whose check of a request for an object names its own place.
    PDCOLEKanban(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmAssertSource, int prmAssertLine);
};
