#pragma once
// What the production and the supplier kanban loaders share: both load every kanban id with the
// sequence numbers 0 to 32767, a record becomes a kanban of the loader's model class only once it is
// mapped in full, and a notification names its kanban by "kbid" and "seqn".
#include "boi/PDBOIClass.h"
#include "model/PDDatabase.h"

template <class Kanban> class PDBOIKanbanLoader : public PDBOIClass
{
public:
    using PDBOIClass::PDBOIClass;
    PDObj* NewObject(const bool& prmReuse) override { return MakeObject<Kanban>(prmReuse); }

    // Maps the record onto the kanban; a failure leaves the kanban as it was.
    virtual bool CopyFromTRV(Kanban* prmKanbanP, IDispatch* prmRecordP) = 0;

protected:
    // The key ranges of the load: every kanban id, sequence numbers 0 to 32767.
    std::vector<Variant> QueryArguments() const override
    {
        return {Variant(L""), Variant(Zs(12)), Variant(int32_t{0}), Variant(int32_t{32767})};
    }
    void LoadRecord(IDispatch* prmRecordP) override
    {
        std::unique_ptr<Kanban> kanbanP = NewRecordObject<Kanban>();
        CopyFromTRV(kanbanP.get(), prmRecordP);
        AddRecordObject(std::move(kanbanP));
    }

    // The kanban a notification names: its key, and the kanban of this loader's kind the model
    // holds under it (none when it holds none, or one of the other kind).
    struct NotifiedKanban
    {
        HCString kanbanId;
        int32_t seqNo;
        Kanban* kanbanP;
    };
    NotifiedKanban FindNotifiedKanban(const PDNotification& prmNotification) const
    {
        const PDNotification::FieldMap& keys = prmNotification.GetKeyFields();
        NotifiedKanban notified{FieldText(keys, L"kbid"), FieldLong(keys, L"seqn"), nullptr};
        notified.kanbanP = dynamic_cast<Kanban*>(
            GetDatabaseP()->FindKanban(notified.kanbanId, static_cast<uint32_t>(notified.seqNo)));
        return notified;
    }
};
