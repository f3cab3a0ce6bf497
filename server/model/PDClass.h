#pragma once
// One loader class per class id: builds the objects of its kind and reads them from the back end.
// The composites (production cells, kanbans) build nothing and gather their subclasses' objects.
#include "halcyn/HCCheckedFile.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

#include <cstdint>

class PDDatabase;
class PDMeta;
class PDNotification;
class PDObj;

enum PDClassId : int32_t
{
    PD_CLASS_ITEM = 0,
    PD_CLASS_CALENDAR = 1,
    PD_CLASS_CALENDAR_LINE = 2,
    PD_CLASS_MULTI_MODEL_CELL = 3,
    PD_CLASS_MIXED_MODEL_CELL = 4,
    PD_CLASS_PRODUCTION_CELL = 5, // composite over 3 and 4
    PD_CLASS_CELL_ASSIGNMENT = 6,
    PD_CLASS_LINE_BALANCE_INFO = 7,
    PD_CLASS_RESOURCE = 8,
    PD_CLASS_ADJUSTMENT = 9,
    PD_CLASS_SALES_ORDER = 10,
    PD_CLASS_PRODUCTION_KANBAN = 11,
    PD_CLASS_SUPPLIER_KANBAN = 12,
    PD_CLASS_KANBAN = 13, // composite over 11 and 12
    PD_CLASS_SCHEDULE = 14,
    PD_CLASS_COMPLETE_SCHEDULE = 15,
    PD_CLASS_REASON_CODE = 16
};

// The number of class ids, and so of the database's object tables.
constexpr int32_t PD_CLASS_COUNT = 17;

class PDClass
{
public:
    PDClass(PDMeta* prmMetaP, int32_t prmClsId) : clsId_(prmClsId), metaP_(prmMetaP) {}
    virtual ~PDClass() = default;
    PDClass(const PDClass&) = delete;
    PDClass& operator=(const PDClass&) = delete;

    // A new object of the class's type, not yet in the database. With prmReuse set, the class's
    // first removed object of its type instead, when there is one.
    virtual PDObj* NewObject(const bool& prmReuse) = 0;
    virtual void LoadAllObjects() = 0;
    // Back-end preparation; composites register their subclasses here.
    virtual void Initialize() {}
    virtual void GetNetList(const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo) = 0;
    virtual void ApplyNotification(PDNotification* prmNotificationP) = 0;
    virtual PDMeta* GetMetaP() const { return metaP_; }
    // Writes the class's file of the flat-file dump: the configured header line, then one line per
    // active object. The file is named by [TableName] and headed by [OLEDBFields] under the class's
    // entity key, in prmFolder, the [DatabaseDump] folder as it was checked (HCOwnFile), through that
    // very folder and never through a link; a class that is not dumped writes nothing. A file of the
    // name that is no regular file of this user (a link, a FIFO, another user's file) is left as it is
    // and throws E_ACCESSDENIED naming it; a file that cannot be written throws PD_E_FLAT_FILE with
    // its path: a dump never seems complete with a file missing or cut short.
    virtual void DumpFlatFile(const HCCheckedFile& prmFolder);
    // The folder of the flat-file dump, as configured.
    static HCString GetFlatFileDirectory(const PDMeta* prmMetaP);

    // What the class loads, for messages: its display name, and where a back end reads it from.
    virtual HCString DescribeSource() const { return HCString(GetDisplayName()); }

    int32_t GetClsId() const { return clsId_; }
    // The name of the class in log lines; an empty text for an unknown id.
    const wchar_t* GetDisplayName() const { return GetDisplayName(clsId_); }
    static const wchar_t* GetDisplayName(int32_t prmClsId);

    HCPointerVector<PDClass>& GetSubClassPV() { return subClassPV_; }
    const HCPointerVector<PDClass>& GetSubClassPV() const { return subClassPV_; }
    // The class's removed objects, in the order of removal.
    const HCPointerVector<PDObj>& GetRemovedPV() const { return removedPV_; }

    // Appends the active objects of the class's table in table order, then those of each subclass.
    void CollectActiveObjects(HCPointerVector<PDObj>& prmList) const;
    // None, after a logged check, without a registry.
    PDDatabase* GetDatabaseP() const;

protected:
    // The usual body of NewObject for a class whose objects are of type T.
    template <class T> T* MakeObject(const bool& prmReuse);

private:
    friend class PDDatabase; // keeps the removed list

    int32_t clsId_;
    HCPointerVector<PDClass> subClassPV_;
    PDMeta* metaP_;
    HCPointerVector<PDObj> removedPV_;
};

template <class T> T* PDClass::MakeObject(const bool& prmReuse)
{
    if (prmReuse && !removedPV_.empty())
    {
        if (T* reusedP = dynamic_cast<T*>(removedPV_.front()))
            return reusedP;
    }
    T* objP = new T();
    objP->SetClassP(this);
    return objP;
}
