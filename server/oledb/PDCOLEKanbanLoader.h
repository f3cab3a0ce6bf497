#pragma once
// What the production-kanban and supplier-kanban loaders read alike: the columns that both tables
// hold, in the groups in which both read them.
#include "oledb/PDCOLEClass.h"

class PDKanban;

class PDCOLEKanbanLoader : public PDCOLEClass
{
public:
    using PDCOLEClass::PDCOLEClass;

protected:
    // kbid, seqn.
    void ReadKey(PDKanban& prmKanban) const;
    // cwar, kbqt.
    void ReadStock(PDKanban& prmKanban) const;
    // kbst, reco.
    void ReadStatus(PDKanban& prmKanban) const;
    // pkid, pksq (the parent is linked once every kanban is loaded), type, kbct.
    void ReadTree(PDKanban& prmKanban) const;
};
