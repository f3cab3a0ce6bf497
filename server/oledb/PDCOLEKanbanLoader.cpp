/*
 * Each method copies one group of the shared kanban columns from the current row into the given
 * PDKanban. The derived loaders call these methods between reads of their own columns.
 */
#include "oledb/PDCOLEKanbanLoader.h"

#include "model/PDKanban.h"

void PDCOLEKanbanLoader::ReadKey(PDKanban& prmKanban) const
{
    prmKanban.SetKanbanId(ReadText(L"kbid"));
    // The sequence number is read as a signed integer and kept unsigned.
    prmKanban.SetSeqNo(static_cast<uint32_t>(ReadInteger(L"seqn")));
}

void PDCOLEKanbanLoader::ReadStock(PDKanban& prmKanban) const
{
    prmKanban.SetWarehouse(ReadText(L"cwar"));
    prmKanban.SetQuantity(ReadIntegerAsReal(L"kbqt"));
}

void PDCOLEKanbanLoader::ReadStatus(PDKanban& prmKanban) const
{
    prmKanban.SetStatus(ReadInteger(L"kbst"));
    prmKanban.SetReasonCode(ReadTextOrEmpty(L"reco"));
}

void PDCOLEKanbanLoader::ReadTree(PDKanban& prmKanban) const
{
    prmKanban.SetParentKanbanId(ReadTextOrEmpty(L"pkid"));
    // The parent is kept only as an id and a sequence number; no pointer to it is set here.
    prmKanban.SetParentSeqNo(static_cast<uint32_t>(ReadInteger(L"pksq")));
    prmKanban.SetPolicy(ReadInteger(L"type"));
    prmKanban.SetCategory(ReadInteger(L"kbct"));
}
