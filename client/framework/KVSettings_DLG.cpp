/*
 * Builds the settings dialog's pages and edits in code, and moves six per-user values between them
 * and the main window's persistent store. Execute reads each value into its control with a
 * default, runs the modal dialog, and writes all six back only when it returns mrOk. The two
 * hidden pages still carry their values through unchanged.
 */
#include "framework/KVSettings_DLG.h"

#include "framework/KVMainWindow.h"
#include "vcl/rtl/SysExceptions.h"

#include <cmath>

namespace
{
// The sheet is owned by the dialog; prmShown only hides its tab, so the edits on a hidden sheet
// still exist and are read and written.
TTabSheet* Sheet(TKVSettingsDLG* prmDialog, TPageControl* prmPages, const wchar_t* prmCaption, bool prmShown)
{
    auto* sheet = new TTabSheet(prmDialog);
    sheet->SetCaption(prmCaption);
    sheet->SetPageControl(prmPages);
    sheet->SetTabVisible(prmShown);
    return sheet;
}

// Each entry is one row: a label at x 16 and a control at x 190, the label 4 pixels lower to line
// up with the 21-pixel-high control, both owned by the dialog.
template <class C>
C* Entry(TKVSettingsDLG* prmDialog, TTabSheet* prmSheet, const wchar_t* prmLabel, int prmTop,
         const wchar_t* prmName)
{
    auto* label = new TLabel(prmDialog);
    label->SetCaption(prmLabel);
    label->SetBounds(16, prmTop + 4, 160, 13);
    label->SetParent(prmSheet);
    auto* entry = new C(prmDialog);
    entry->SetName(prmName);
    entry->SetBounds(190, prmTop, 250, 21);
    entry->SetParent(prmSheet);
    return entry;
}

TKVBaseForm& MainWindow()
{
    // Execute cannot read or write the settings without the main window, so it throws rather than
    // handing back nothing.
    if (KVMainWindow == nullptr)
    {
        throw Exception(L"The settings need the main window");
    }
    return KVMainWindow->Window();
}
} // namespace

TKVSettingsDLG::TKVSettingsDLG(TComponent* AOwner) : TKVDataModalForm(AOwner)
{
    SetName(L"KVSettingsDLG");
    SetCaption(L"Settings");
    SetBorderStyle(bsDialog);
    SetConstraints(TSizeConstraints{483, 315, 0, 0});
    SetClientWidth(475);
    SetClientHeight(288);
    Buttons = {mbOK, mbCancel};

    PageControl = new TPageControl(this);
    PageControl->SetParent(this);
    PageControl->SetAlign(alClient);
    SchedulerAssistantSheet = Sheet(this, PageControl, L"Scheduler Assistant", false);
    KanbanDetailSheet = Sheet(this, PageControl, L"Kanban Detail", false);
    HelpSheet = Sheet(this, PageControl, L"Help", true);
    WarningTimeFenceEdit = Entry<TRzNumericEdit>(this, SchedulerAssistantSheet,
                                                 L"Warnings time fence (days):", 16, L"WarningTimeFenceEdit");
    WarningTimeFenceEdit->SetDisplayFormat(L",0;(,0)");
    DetailProgIDEdit = Entry<TEdit>(this, KanbanDetailSheet, L"Prog ID:", 16, L"DetailProgIDEdit");
    HelpServerNameEdit = Entry<TEdit>(this, HelpSheet, L"Server name:", 16, L"HelpServerNameEdit");
    HelpUserIDEdit = Entry<TEdit>(this, HelpSheet, L"User ID:", 46, L"HelpUserIDEdit");
    HelpLanguageEdit = Entry<TEdit>(this, HelpSheet, L"Language:", 76, L"HelpLanguageEdit");
    HelpVersionEdit = Entry<TEdit>(this, HelpSheet, L"Version:", 106, L"HelpVersionEdit");
    // Help is the only visible tab, so it is the one made active.
    PageControl->SetActivePage(HelpSheet);
}

TModalResult TKVSettingsDLG::Execute()
{
    // Taken before any control is filled, so a missing main window throws before the dialog shows.
    TKVBaseForm& main = MainWindow();
    // 4 days when nothing is stored.
    WarningTimeFenceEdit->SetValue(main.ReadPersistent(L"WarningTimeFence", 4).AsDouble());
    DetailProgIDEdit->SetText(
        main.ReadPersistent(L"DetailProgID", String(L"KanbanDetail.Class_KanbanDetail")).AsString());
    HelpServerNameEdit->SetText(main.ReadPersistent(L"HelpServerName", String()).AsString());
    HelpUserIDEdit->SetText(main.ReadPersistent(L"HelpUserID", String()).AsString());
    HelpLanguageEdit->SetText(main.ReadPersistent(L"HelpLanguage", String(L"english")).AsString());
    HelpVersionEdit->SetText(main.ReadPersistent(L"HelpVersion", String(L"kvversion")).AsString());
    const TModalResult result = TKVDataModalForm::Execute();
    if (result == mrOk)
    {
        // The edit holds a double but the value is stored as an int cut toward zero: 4.9 is stored
        // as 4, and -2.5 as -2.
        main.WritePersistent(L"WarningTimeFence",
                             static_cast<int>(std::trunc(WarningTimeFenceEdit->Value())));
        main.WritePersistent(L"DetailProgID", DetailProgIDEdit->Text());
        main.WritePersistent(L"HelpServerName", HelpServerNameEdit->Text());
        main.WritePersistent(L"HelpUserID", HelpUserIDEdit->Text());
        main.WritePersistent(L"HelpLanguage", HelpLanguageEdit->Text());
        main.WritePersistent(L"HelpVersion", HelpVersionEdit->Text());
    }
    return result;
}
