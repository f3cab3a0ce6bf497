/*
 * Builds an ownership tree of named components, plus two-way removal links between components. A
 * component joins its owner in the constructor, and InsertComponent and RemoveComponent keep
 * owner_ and the owner's list in step, calling Notification on each change. The destructor first
 * marks the whole subtree as destroying. It then tells each linked component of its removal, frees
 * its own components last first, and finally leaves its owner.
 */
#include "vcl/rtl/TComponent.h"

#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TList.h"

#include <algorithm>
#include <cwctype>

namespace
{
// Accepts only ASCII letters, underscore and, after the first character, digits: "_1a" and "Edit2"
// pass, while "2Edit" and any name with a space or a non-ASCII letter fail.
bool IsIdentifier(const String& prmName)
{
    if (prmName.empty())
    {
        return false;
    }
    for (std::size_t i = 0; i < prmName.size(); ++i)
    {
        const wchar_t c = prmName[i];
        const bool letter = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
        const bool digit = c >= L'0' && c <= L'9';
        if (!letter && !(digit && i > 0))
        {
            return false;
        }
    }
    return true;
}

// Removes every occurrence, not only the first.
void Erase(std::vector<TComponent*>& prmList, TComponent* prmComponent)
{
    prmList.erase(std::remove(prmList.begin(), prmList.end(), prmComponent), prmList.end());
}
} // namespace

TComponent::TComponent(TComponent* prmOwner)
{
    if (prmOwner != nullptr)
    {
        prmOwner->InsertComponent(this);
    }
}

TComponent::~TComponent()
{
    // Marking the whole subtree first lets every Notification and child destructor below see
    // IsDestroying already set.
    Destroying();
    // Everyone who asked hears of the removal; they unregister themselves on the way.
    while (!freeNotifies_.empty())
    {
        // The link is removed from both sides before the other component is told, so its
        // Notification finds no link left to undo.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        Erase(other->freeNotifies_, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_ != nullptr)
    {
        owner_->RemoveComponent(this);
    }
}

void TComponent::Destroying()
{
    if ((state_ & csDestroying) != 0)
    {
        return;
    }
    state_ |= csDestroying;
    for (TComponent* component : components_)
    {
        component->Destroying();
    }
}

void TComponent::DestroyComponents()
{
    // Reverse creation order; each one leaves the list while it is being freed.
    while (!components_.empty())
    {
        // The child's destructor calls RemoveComponent on this owner, which takes it off
        // components_; without that the loop would never end.
        TComponent* last = components_.back();
        delete last;
    }
}

TComponent* TComponent::Components(int prmIndex) const
{
    // An index out of range raises EListError with the shared list-index message.
    if (prmIndex < 0 || prmIndex >= ComponentCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return components_[static_cast<std::size_t>(prmIndex)];
}

TComponent* TComponent::FindComponent(const String& prmName) const
{
    // An empty name matches nothing, so unnamed components never clash.
    if (prmName.empty())
    {
        return nullptr;
    }
    for (TComponent* component : components_)
    {
        if (AnsiSameText(component->name_, prmName))
        {
            return component;
        }
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* prmComponent)
{
    // The name is checked first, so a refused component stays where it was.
    TComponent* sameName = FindComponent(prmComponent->name_);
    // Finding the component itself is allowed, so reinserting into its current owner passes the
    // check.
    if (sameName != nullptr && sameName != prmComponent)
    {
        throw Exception(L"A component named " + prmComponent->name_ + L" already exists");
    }
    if (prmComponent->owner_ == this)
    {
        return;
    }
    // The previous owner is notified with opRemove before this one is told of opInsert.
    if (prmComponent->owner_ != nullptr)
    {
        prmComponent->owner_->RemoveComponent(prmComponent);
    }
    components_.push_back(prmComponent);
    prmComponent->owner_ = this;
    Notification(prmComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* prmComponent)
{
    // Components are freed last first, so the search starts at the end.
    if (std::find(components_.rbegin(), components_.rend(), prmComponent) == components_.rend())
    {
        return;
    }
    // Notifying before erasing lets an override still find the component in the list.
    Notification(prmComponent, opRemove);
    // The notification may have changed the list.
    const auto found = std::find(components_.rbegin(), components_.rend(), prmComponent);
    if (found != components_.rend())
    {
        // Converts the reverse iterator into the forward position of the same element.
        components_.erase(std::next(found).base());
    }
    // Cleared even when the notification already took the component out.
    prmComponent->owner_ = nullptr;
}

void TComponent::SetName(const String& prmName)
{
    // The comparison is exact, so renaming "Button" to "button" goes on; FindComponent then finds
    // this very component ignoring case, and other == this lets it pass.
    if (prmName == name_)
    {
        return;
    }
    if (!prmName.empty())
    {
        if (!IsIdentifier(prmName))
        {
            throw Exception(L"'" + prmName + L"' is not a valid component name");
        }
        if (owner_ != nullptr)
        {
            TComponent* other = owner_->FindComponent(prmName);
            if (other != nullptr && other != this)
            {
                throw Exception(L"A component named " + prmName + L" already exists");
            }
        }
    }
    name_ = prmName;
}

void TComponent::EndLoading()
{
    if ((state_ & csLoading) == 0)
    {
        return;
    }
    // The flag is cleared before Loaded, so Loaded sees IsLoading false.
    state_ &= ~static_cast<unsigned>(csLoading);
    Loaded();
}

void TComponent::FreeNotification(TComponent* prmComponent)
{
    // Null and self are ignored; each link is kept in both components' lists, so the destruction
    // of either side can undo both.
    if (prmComponent == nullptr || prmComponent == this)
    {
        return;
    }
    // Only this side's list is checked for duplicates.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), prmComponent) == freeNotifies_.end())
    {
        freeNotifies_.push_back(prmComponent);
        prmComponent->freeNotifies_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* prmComponent)
{
    // Unlinks in both directions; a component that is not linked is left as it was.
    Erase(freeNotifies_, prmComponent);
    if (prmComponent != nullptr)
    {
        Erase(prmComponent->freeNotifies_, this);
    }
}

void TComponent::Notification(TComponent* /*prmComponent*/, TOperation /*prmOperation*/) {}
