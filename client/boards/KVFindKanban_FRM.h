#pragma once
// Picks one kanban from the entries a board fills in ("<kanban id>/<sequence number>").
#include "framework/KVModal_FRM.h"
#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TLabel.h"

class TKVFindKanbanForm : public TKVModalForm
{
    VCL_CLASS(TKVFindKanbanForm, TKVModalForm)

    explicit TKVFindKanbanForm(TComponent* AOwner);

    // The entries go into the combo box's list; Execute shows them.
    void AddKanban(const String& KanbanId, int SequenceNumber);
    // Copies a board's own list of entries with their objects; the board keeps owning the objects.
    void AddKanbans(const TStringList& Entries);
    // Sorts the entries, shows them and selects the first, then runs the dialog.
    TModalResult Execute() override;

    // The text before the first "/"; empty when there is none.
    String SelectedKanbanId() const;
    // The text after the first "/" as a number; -1 when it is none.
    int SelectedSequenceNumber() const;
    // The object of the entry the combo box's text names, also when it was typed; none when the
    // text names no entry.
    TObject* SelectedObject() const;

    String GetHelpSessionID() override;
    int GetDefaultHeight() override;
    int GetDefaultWidth() override;

    TLabel* KanbanLabel;
    TComboBox* KanbanComboBox;
};
