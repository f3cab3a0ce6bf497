/*
 * Builds a find dialog whose combo box lists kanbans as "id/sequence". AddKanban or AddKanbans
 * fill it, the latter with attached objects, before Execute is called. Execute sorts the list,
 * preselects the first entry and runs the form. Afterwards SelectedKanbanId,
 * SelectedSequenceNumber and SelectedObject parse or look up whatever text the box ends with,
 * whether typed or chosen.
 */
#include "boards/KVFindKanban_FRM.h"

#include "boards/KVListDialogs_UNT.h"
#include "vcl/rtl/NumberText.h"

TKVFindKanbanForm::TKVFindKanbanForm(TComponent* AOwner) : TKVModalForm(AOwner)
{
    SetName(L"KVFindKanbanForm");
    SetCaption(L"Find Kanban");
    SetBorderStyle(bsDialog);
    SetClientWidth(287);
    SetClientHeight(114);
    SetConstraints({222, 140, 0, 141});
    HelpKeyword = L"^kanban";
    KanbanLabel = new TLabel(this);
    KanbanLabel->SetName(L"KanbanLabel");
    KanbanLabel->SetParent(this);
    KanbanLabel->SetBounds(8, 16, 60, 13);
    KanbanLabel->SetCaption(L"Kanban");
    KanbanComboBox = new TComboBox(this);
    KanbanComboBox->SetName(L"KanbanComboBox");
    KanbanComboBox->SetParent(this);
    KanbanComboBox->SetBounds(8, 34, 273, 21);
    KanbanComboBox->HelpKeyword = L"^kanban";
    Buttons = {mbOK, mbCancel, mbHelp};
    // OK stays enabled even with an empty box; text that matches no entry gives an empty id, -1
    // and a null object.
    ButtonOf(mbOK)->SetEnabled(true);
    ButtonOf(mbOK)->HelpKeyword = L"^ok";
    ButtonOf(mbCancel)->HelpKeyword = L"^cancel";
    BindWhatsThisHelp(ButtonOf(mbHelp));
}

void TKVFindKanbanForm::AddKanban(const String& KanbanId, int SequenceNumber)
{
    // Shown in the combo box by Execute, in one go: a board adds tens of thousands of entries.
    KanbanComboBox->Items().Add(KanbanId + L"/" + std::to_wstring(SequenceNumber));
}

void TKVFindKanbanForm::AddKanbans(const TStringList& Entries)
{
    for (int i = 0; i < Entries.Count(); ++i)
    {
        KanbanComboBox->Items().AddObject(Entries[i], Entries.GetObject(i));
    }
}

TModalResult TKVFindKanbanForm::Execute()
{
    // Sorting is switched on once here, after all the adds, rather than on each insert.
    KanbanComboBox->SetSorted(true);
    if (KanbanComboBox->Items().Count() > 0)
    {
        KanbanComboBox->SetItemIndex(0);
    }
    // The box has the focus with its entry selected: typing an id replaces the first entry.
    KanbanComboBox->SetFocus();
    KanbanComboBox->SelectAll();
    return TKVModalForm::Execute();
}

String TKVFindKanbanForm::SelectedKanbanId() const
{
    const String text = KanbanComboBox->Text();
    // "L-BRK100/3" gives "L-BRK100", cut at the first slash; text without a slash gives an empty
    // id.
    const std::size_t slash = text.find(L'/');
    return slash == String::npos ? String() : text.substr(0, slash);
}

int TKVFindKanbanForm::SelectedSequenceNumber() const
{
    const String text = KanbanComboBox->Text();
    const std::size_t slash = text.find(L'/');
    int number = -1;
    // "L-BRK100/3" gives 3; a missing slash or a non-number after it gives -1.
    if (slash == String::npos || !TryStrToInt(text.substr(slash + 1), number))
    {
        return -1;
    }
    return number;
}

TObject* TKVFindKanbanForm::SelectedObject() const
{
    // A typed entry leaves the combo box's index where it was, so the text decides.
    const int index = KanbanComboBox->Items().IndexOf(KanbanComboBox->Text());
    // IndexOf needs an exact text match; entries added by AddKanban carry no object, so they also
    // give null.
    return index < 0 ? nullptr : KanbanComboBox->Items().GetObject(index);
}

int TKVFindKanbanForm::GetDefaultHeight()
{
    return 141;
}

int TKVFindKanbanForm::GetDefaultWidth()
{
    return 295;
}

String TKVFindKanbanForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/findkanban";
}
