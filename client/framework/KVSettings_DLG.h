#pragma once
// The settings dialog: per-user settings kept under the main window's class (TKVClientForm). Only
// the help page is shown; the scheduler-assistant and kanban-detail pages are hidden.
#include "framework/KVDataModal_FRM.h"

#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPageControl.h"
#include "vcl/controls/TRzNumericEdit.h"
#include "vcl/controls/TTabSheet.h"

class TKVSettingsDLG : public TKVDataModalForm
{
    VCL_CLASS(TKVSettingsDLG, TKVDataModalForm)

    explicit TKVSettingsDLG(TComponent* AOwner);

    // Reads the settings into the controls, runs the dialog, and writes them back after OK.
    TModalResult Execute() override;

    TPageControl* PageControl;
    TTabSheet* SchedulerAssistantSheet;
    TTabSheet* KanbanDetailSheet;
    TTabSheet* HelpSheet;
    TRzNumericEdit* WarningTimeFenceEdit;
    TEdit* DetailProgIDEdit;
    TEdit* HelpServerNameEdit;
    TEdit* HelpUserIDEdit;
    TEdit* HelpLanguageEdit;
    TEdit* HelpVersionEdit;
};
