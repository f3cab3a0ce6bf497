#pragma once

// One record of an ERP table as a manager read it: its values, answered by the getters of its
// entity's descriptor (each as a method and as a property get), type-exact. The setters of its entity
// check the value at the call and leave it pending on the manager that read the record (its check and
// save write it); the record answers the value set from then on.

#include "erp/ErpDispatch.h"
#include "erp/ErpValue.h"

#include <memory>

class ErpManager;

class ErpRecord : public ErpDispatch
{
public:
    // `extra`: the supplier description of a purchase kanban, read with the record. `writer`: the
    // manager that keeps the setters' edits; none for a record that cannot be written.
    ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source, std::string extra = {},
              ErpManager* writer = nullptr);

    const ErpEntity& Entity() const { return entity_; }
    const ErpRow& Values() const { return edited_ ? *edited_ : fetched_; }
    const ErpValue& Value(std::string_view column) const { return Values()[entity_.IndexOf(column)]; }

    // The value of one column as its getter answers it.
    Variant Answer(const ErpColumn& column) const;

protected:
    ErpRecord(const ErpEntity& entity, ErpRow values, Lock lock, std::wstring source, std::string extra,
              const ErpMembers& members, ErpManager* writer);
    ~ErpRecord() override;
    const ErpMembers& Members() const override { return members_; }
    bool Intercept(DISPID id, ErpCall& call) override;
    // The getters of an entity's record, to which a change row adds its own.
    static ErpMembers RecordMembers(const ErpEntity& entity);

private:
    static ErpMembers WritableMembers(const ErpEntity& entity);
    void Set(const ErpSetter& setter, ErpCall& call);

    const ErpEntity& entity_;
    const ErpRow fetched_; // as read: what the manager's check compares with
    // The values with the setters' edits, made at the first edit: most records are only read.
    std::unique_ptr<ErpRow> edited_;
    std::string extra_;
    const ErpMembers& members_;
    ComPtr<ErpManager> writer_;
};
