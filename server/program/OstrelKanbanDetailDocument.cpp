/*
 * Looks up one kanban by its id and sequence number and returns its own XML wrapped in a
 * "GetKanbanDetail" document; an unknown kanban is refused with E_FAIL through the call frame.
 */
#include "program/OstrelKanbanDetailDocument.h"

#include "program/OstrelCallFrame.h"

#include "model/PDDatabase.h"
#include "model/PDKanban.h"
#include "model/PDXMLWriter.h"

HRESULT OstrelKanbanDetailDocument::Generate(PDDatabase& prmDatabase, const HCString& prmKanbanId,
                                             int32_t prmSeqNo, BStr& prmXml)
{
    const PDKanban* kanbanP = prmDatabase.FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo));
    if (kanbanP == nullptr)
        return OstrelCallFrame::Refuse(E_FAIL, L"Kanban not found.");
    PDXMLWriter writer(L"GetKanbanDetail");
    // The kanban supplies its whole line itself; the writer only adds the enclosing document
    // around it.
    writer.Append(kanbanP->GetXML());
    prmXml = writer.Finish();
    return S_OK;
}
