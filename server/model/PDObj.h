#pragma once
// Base of every object of the plant model. The database owns every object through the table of its
// class id; a removed object stays in memory, marked PD_REMOVED, until the database goes, so a
// pointer held by a relation list never dangles.
#include <cstdint>
#include <iosfwd>

class PDClass;
class PDMeta;
class PDDatabase;

enum PDObjStatus : int32_t
{
    PD_NEW = 0, // built, not yet stored
    PD_ACTIVE = 1,
    PD_REMOVED = 2
};

class PDObj
{
public:
    explicit PDObj(PDClass* prmClassP = nullptr) : classP_(prmClassP) {}
    virtual ~PDObj() = default;
    PDObj(const PDObj&) = delete;
    PDObj& operator=(const PDObj&) = delete;

    // Called once after a load: sorts the object's own relation lists.
    virtual void Resolve() {}
    // Called by PDDatabase::RemoveObject, after the object is marked removed: detaches it from
    // every related object.
    virtual void Unlink() {}
    // The object's line of the flat-file dump; nothing for a kind that is not dumped.
    virtual void WriteDumpLine(std::wostream&) const {}

    PDClass* GetClassP() const { return classP_; }
    void SetClassP(PDClass* prmClassP) { classP_ = prmClassP; }
    // The object's place in the database (PD_NEW, PD_ACTIVE, PD_REMOVED); not to be confused with a
    // kanban's status.
    int32_t GetObjectStatus() const { return status_; }
    bool IsActive() const { return status_ == PD_ACTIVE; }
    bool IsRemoved() const { return status_ == PD_REMOVED; }
    // The id of the object's class; -1 without a class.
    int32_t GetClassId() const;
    // The registry and the database, reached through the class; none, after a logged check, when
    // the class or its registry is missing.
    PDMeta* GetMetaP() const;
    PDDatabase* GetDatabaseP() const;

protected:
    // The body of every scalar setter: answers whether the value changed.
    template <class F, class V> static bool Assign(F& prmField, const V& prmValue)
    {
        if (prmField == prmValue)
            return false;
        prmField = prmValue;
        return true;
    }

private:
    friend class PDDatabase; // only the database moves an object from one status to another

    PDClass* classP_;
    // One byte: a subclass's own small fields fill the bytes after it.
    int8_t status_ = PD_NEW;
};
