#pragma once

// One record of an ERP table as a manager read it: its values, answered by the getters of its
// entity's descriptor (each as a method and as a property get), type-exact.

#include "erp/ErpDispatch.h"
#include "erp/ErpValue.h"

class ErpRecord : public ErpDispatch
{
public:
    // `extra`: the supplier description of a purchase kanban, read with the record.
    ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source, std::string extra = {});

    const ErpEntity& Entity() const { return entity_; }
    const ErpRow& Values() const { return values_; }
    const ErpValue& Value(std::string_view column) const { return values_[entity_.IndexOf(column)]; }

    // The value of one column as its getter answers it.
    Variant Answer(const ErpColumn& column) const;

protected:
    ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source, std::string extra,
              const ErpMembers& members);
    const ErpMembers& Members() const override { return members_; }
    // The getters of an entity's record, to which a change row adds its own.
    static ErpMembers RecordMembers(const ErpEntity& entity);

private:
    const ErpEntity& entity_;
    ErpRow values_;
    std::string extra_;
    const ErpMembers& members_;
};
