#pragma once
// The loaders of an entity the database keeps an index of by its key (calendars, reason codes,
// sales-order lines). The load builds the index at its end. A notification's insert makes an object
// of the key and puts it into the index in order, or builds the index when there is none yet; a
// delete takes the object out of the index and the database; an update sets what the notification
// carries.
#include "boi/PDBOIClass.h"
#include "model/PDDatabase.h"
#include "model/PDIterator.h"

template <class Model> class PDBOIIndexedLoader : public PDBOIClass
{
public:
    // The database's index of the entity: insertion in order, the index itself (none before the
    // load built it) and the building.
    struct Index
    {
        bool (PDDatabase::*insert)(Model*);
        PDIterator<Model>* (PDDatabase::*get)() const;
        void (PDDatabase::*build)(PDClass*);
    };
    // Where log readers find the checks of a missing object and of an unknown action.
    struct Checks
    {
        const wchar_t* source;
        int missingLine;
        int defaultLine;
    };
    // The entity's key, its index and what a notification sets of it.
    struct IndexPlan
    {
        // The active object of the notification's key fields; none when the model lacks it.
        Model* (*find)(PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys);
        // The key fields onto a new object.
        void (*setKey)(Model& prmObject, const PDNotification::FieldMap& prmKeys);
        // The object of the key fields out of the index.
        void (*unindex)(PDDatabase& prmDatabase, const PDNotification::FieldMap& prmKeys);
        Index index;
        // The values a notification carries onto the object; none for an entity that carries
        // nothing but its key.
        void (*update)(Model& prmObject, const PDNotification& prmNotification);
        Checks checks;
    };

    // prmPlan lives as long as the loader.
    PDBOIIndexedLoader(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmProgId, DISPID prmBusComponentId,
                       DISPID prmQueryId, DISPID prmEndId, const IndexPlan& prmPlan)
        : PDBOIClass(prmMetaP, prmClsId, prmProgId, prmBusComponentId, prmQueryId, prmEndId), plan_(prmPlan)
    {
    }
    PDObj* NewObject(const bool& prmReuse) override { return MakeObject<Model>(prmReuse); }

    void ApplyNotification(PDNotification* prmNotificationP) override
    {
        const PDNotification& notification = *prmNotificationP;
        const PDNotification::FieldMap& keys = notification.GetKeyFields();
        PDDatabase& database = *GetDatabaseP();
        ApplyChange(notification, {.find = [&]() -> PDObj* { return plan_.find(database, keys); },
                                   .create = [&]() -> PDObj*
                                   {
                                       std::unique_ptr<Model> newP = NewRecordObject<Model>();
                                       Model* objectP = newP.get();
                                       plan_.setKey(*objectP, keys);
                                       AddRecordObject(std::move(newP));
                                       if (!(database.*plan_.index.insert)(objectP) &&
                                           (database.*plan_.index.get)() == nullptr)
                                           (database.*plan_.index.build)(this);
                                       return objectP;
                                   },
                                   .remove =
                                       [&](PDObj& prmObj)
                                   {
                                       plan_.unindex(database, keys);
                                       database.RemoveObject(&prmObj);
                                   },
                                   .update =
                                       [&](PDObj& prmObj)
                                   {
                                       if (plan_.update != nullptr)
                                           plan_.update(static_cast<Model&>(prmObj), notification);
                                   },
                                   .followUp = nullptr,
                                   .source = plan_.checks.source,
                                   .missingLine = plan_.checks.missingLine,
                                   .defaultLine = plan_.checks.defaultLine});
    }

protected:
    void EndLoad() override { (GetDatabaseP()->*plan_.index.build)(this); }

private:
    const IndexPlan& plan_;
};
