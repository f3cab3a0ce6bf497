#pragma once
// A top-level window: caption, border style and icons, size constraints, position (designed, or
// centred on the desktop at its first showing), window state, stay-on-top, show and hide, close
// query and close, a modal run with its modal result, a menu bar, and a window region from a
// polygon. Forms are made with Forms::Create (Forms.h) so that their Created() chain runs.
#include "vcl/controls/TWinControl.h"
#include "vcl/rtl/TPersistent.h"

#include <functional>
#include <vector>

class TMainMenu;

enum TFormBorderStyle
{
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};

enum TBorderIcon : unsigned
{
    biSystemMenu = 1u << 0,
    biMinimize = 1u << 1,
    biMaximize = 1u << 2,
    biHelp = 1u << 3
};
using TBorderIcons = unsigned;

enum TPosition
{
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter
};

enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};

enum TFormStyle
{
    fsNormal,
    fsStayOnTop
};

enum TCloseAction
{
    caNone,
    caHide,
    caFree,
    caMinimize
};

// 0 is no limit. An object of its own, so that the test agent reads it as the form's
// "Constraints".
class TSizeConstraints : public TPersistent
{
    VCL_CLASS(TSizeConstraints, TPersistent)

    TSizeConstraints(int prmMinWidth = 0, int prmMinHeight = 0, int prmMaxWidth = 0, int prmMaxHeight = 0)
        : MinWidth(prmMinWidth), MinHeight(prmMinHeight), MaxWidth(prmMaxWidth), MaxHeight(prmMaxHeight)
    {
    }

    int MinWidth;
    int MinHeight;
    int MaxWidth;
    int MaxHeight;
};

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl
{
    VCL_CLASS(TForm, TWinControl)

    explicit TForm(TComponent* prmOwner);
    ~TForm() override;

    // The second phase of creation: Created(), then OnCreate.
    void AfterConstruction();

    void SetBorderStyle(TFormBorderStyle prmStyle);
    void SetBorderIcons(TBorderIcons prmIcons);
    const TSizeConstraints& Constraints() const { return constraints_; }
    void SetConstraints(const TSizeConstraints& prmConstraints);
    TPosition Position = poDesigned;
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState prmState);
    void SetFormStyle(TFormStyle prmStyle);

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int prmWidth);
    void SetClientHeight(int prmHeight);
    TPoint ClientOrigin() const override;

    void BringToFront();
    bool Active() const;
    // Asks CloseQuery, then OnClose decides what happens (hide by default; the main form ends the
    // application). A modal form gets the modal result mrCancel instead.
    void Close();
    // OnCloseQuery's answer; true without one.
    virtual bool CloseQuery();
    // Hides the form and frees it once the current event has been handled.
    void Release();

    // Shows the form modally until its ModalResult is set (by a button, or mrCancel from Close)
    // and its close query agrees; returns the modal result.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult prmResult);
    void TakeModalResult(TModalResult prmResult) override { SetModalResult(prmResult); }
    bool IsModal() const { return modal_; }
    // Marks the form as the window of a modal loop, also of a loop of its own that shows the
    // window only while it needs the user (ShowModal marks its form itself): Close then gives the
    // modal result mrCancel, and the test agent takes the window, whenever it shows, for one that
    // waits for the user. The other windows are the loop's to disable.
    void SetModal(bool prmModal) { modal_ = prmModal; }

    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* prmMenu);
    // The menus and actions of the form answer a shortcut: the main menu, then the popup menus and
    // action lists the form owns. True when one ran.
    virtual bool IsShortCut(TShortCut prmShortCut);
    // Enter presses the default button, Escape the cancel button; true when one was pressed.
    bool DialogKey(WORD prmKey);

    // The window's shape: a polygon in window coordinates; empty gives the rectangle back.
    void SetWindowRegion(const std::vector<TPoint>& prmPolygon);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Test hook: runs once a modal form is showing, before its loop waits (Forms test support
    // keys it by class name).
    static std::function<void(TForm&)>& ModalHookForTesting();

protected:
    // The steps of each class after the inherited creation; an override calls the base first
    // (or does its own earlier steps first, then calls it).
    virtual void Created() {}
    virtual void DoCreate();
    void VisibleChanged() override;
    void CaptionChanged() override;
    void ColorChanged() override;
    void ConstrainSize(int& prmWidth, int& prmHeight) const override;
    void ApplyGeometry() override;

private:
    friend class TFormEvents;
    void ApplyWindowFlags();
    void LayOut();
    bool CloseModal();
    void Activated(bool prmActive);

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TSizeConstraints constraints_;
    TWindowState windowState_ = wsNormal;
    TFormStyle formStyle_ = fsNormal;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool shownOnce_ = false;
    TMainMenu* menu_ = nullptr;
};

// The form a control stands on; nullptr when it stands on none.
TForm* GetParentForm(TControl* prmControl);
