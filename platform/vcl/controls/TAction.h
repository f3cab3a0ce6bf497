#pragma once
// An action: caption, enabled, visible and checked state and a shortcut that the menu items linked
// to it follow; OnExecute runs it, OnUpdate lets it decide its state (before a menu opens, and on
// the application's idle tick).
#include "vcl/controls/ControlTypes.h"
#include "vcl/rtl/TComponent.h"

#include <vector>

class TActionList;
class TMenuItem;

class TAction : public TComponent
{
    VCL_CLASS(TAction, TComponent)

    explicit TAction(TComponent* prmOwner);
    ~TAction() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& prmCaption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool prmEnabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool prmVisible);
    bool Checked() const { return checked_; }
    void SetChecked(bool prmChecked);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut prmShortCut);
    String Hint;

    TActionList* ActionList() const { return list_; }
    void SetActionList(TActionList* prmList);

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Runs OnExecute when the action is enabled; false when nothing ran.
    virtual bool Execute();
    // Runs OnUpdate; false when there is none.
    virtual bool Update();

    void AddClient(TMenuItem* prmItem);
    void RemoveClient(TMenuItem* prmItem);

private:
    void Changed();

    String caption_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    TShortCut shortCut_ = 0;
    TActionList* list_ = nullptr;
    std::vector<TMenuItem*> clients_;
};
