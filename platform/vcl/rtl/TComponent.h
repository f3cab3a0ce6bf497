#pragma once
// An owned object with a name. An owner keeps what it owns in creation order and frees it in
// reverse order when it is freed itself; a component freed alone leaves its owner's list. Others
// can ask to hear of a component's removal (FreeNotification).
#include "vcl/rtl/TPersistent.h"

#include <cstdint>
#include <vector>

enum TOperation
{
    opInsert,
    opRemove
};

enum TComponentStateFlag : unsigned
{
    csLoading = 1u << 0,
    csDestroying = 1u << 1,
    csDesigning = 1u << 2
};

class TComponent : public TPersistent
{
    VCL_CLASS(TComponent, TPersistent)

    explicit TComponent(TComponent* prmOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int prmIndex) const;
    // A direct child by name, ignoring case; nullptr when there is none.
    TComponent* FindComponent(const String& prmName) const;
    void InsertComponent(TComponent* prmComponent);
    void RemoveComponent(TComponent* prmComponent);

    const String& Name() const { return name_; }
    // An identifier, unique among the owner's components (ignoring case); raises Exception
    // otherwise. An empty name is always allowed.
    virtual void SetName(const String& prmName);
    std::intptr_t Tag = 0;

    unsigned ComponentState() const { return state_; }
    bool IsLoading() const { return (state_ & csLoading) != 0; }
    bool IsDestroying() const { return (state_ & csDestroying) != 0; }
    // Loading state for the time a component is being filled from its definition.
    void BeginLoading() { state_ |= csLoading; }
    void EndLoading();

    void FreeNotification(TComponent* prmComponent);
    void RemoveFreeNotification(TComponent* prmComponent);

protected:
    // Told of components inserted into or removed from this one, and of the removal of the
    // components this one asked to hear about.
    virtual void Notification(TComponent* prmComponent, TOperation prmOperation);
    // Called once loading has ended.
    virtual void Loaded() {}
    // Marks this component and everything it owns as being destroyed.
    void Destroying();

private:
    void DestroyComponents();

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    String name_;
    unsigned state_ = 0;
};
