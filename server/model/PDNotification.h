#pragma once
// One change of one object, read from a back end's change list and applied by the loader class of
// its class id. Key fields name the object; value fields carry what changed.
#include "halcyn/HCString.h"
#include "halcyn/HCStringHash.h"

#include "com/Variant.h"

#include <cstdint>
#include <map>

enum PDNotifyAction : int32_t
{
    PD_NOTIFY_UNKNOWN = -1,
    PD_NOTIFY_DELETE = 0,
    PD_NOTIFY_INSERT = 1,
    PD_NOTIFY_UPDATE = 2
};

class PDNotification
{
public:
    using FieldMap = std::map<HCString, Variant, HCStringHash>;

    PDNotification() = default;
    PDNotification(int32_t prmClassId, int32_t prmAction) : classId_(prmClassId), action_(prmAction) {}
    // The maps' values clear themselves.
    virtual ~PDNotification() = default;

    int32_t GetClassId() const { return classId_; }
    int32_t GetAction() const { return action_; }
    void SetAction(int32_t prmAction) { action_ = prmAction; }

    // A copy of the value under the name, a text as the back end gave it: the load keeps its texts
    // so, and a code cut of its trailing blanks here ("ITEM-C " as "ITEM-C") would find no object
    // the load made. A name already set keeps its first value.
    void SetKeyField(const HCString& prmName, const VARIANT& prmValue);
    void SetValueField(const HCString& prmName, const VARIANT& prmValue);
    // True when the change carries a value (of any type but VT_EMPTY) under the name. Asking never
    // adds the name, so a value set after the question still counts.
    bool HasValueField(const HCString& prmName) const;

    const FieldMap& GetKeyFields() const { return keyFields_; }
    const FieldMap& GetValueFields() const { return valueFields_; }

private:
    static void SetField(FieldMap& prmMap, const HCString& prmName, const VARIANT& prmValue);

    int32_t classId_ = -1;
    int32_t action_ = PD_NOTIFY_UNKNOWN;
    FieldMap keyFields_;
    FieldMap valueFields_;
};

// The action of a change row's letter: "I" or "N" insert, "U" or "M" update, "D" delete; any other
// text is unknown.
int32_t NotificationActionFromCode(const HCString& prmCode);
