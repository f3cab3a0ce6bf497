/*
 * Checks the cell-leader dialogs against the fixture's fake server. It covers how the find-kanban
 * form parses "id/sequence" entries, sorts them, fills its list and takes focus; how the
 * cell-selection and on-hold-reason dialogs load XML answers and enable OK only when rows exist;
 * the default sizes and grid layout; and the completed-quantity dialog's flow-line limit. Modal
 * forms are driven through ModalHooks: a callback registered under the class name runs while
 * Execute or SelectReason shows the form, and it ends the dialog by setting a modal result. The
 * cell and reason dialogs load during Forms::Create, so each test registers its fake answer before
 * creating them.
 */
#include "testsupport/CellLeaderFixture.h"

#include "boards/KVCellSelection_DLG.h"
#include "boards/KVCompletedQty_DLG.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVSelectOnHoldReason_FRM.h"
#include "vcl/controls/QtControls.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>

namespace
{

// Two cells listed with C2 before C1. C1's Type "x" does not convert to a number, and the
// selection test uses this to show that C1 reports C2's type, 20.
const String kCells = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                      L"<GetAllCellsData>\r\n"
                      L"\t<ProductionCell CellId=\"C2\" Description=\"Presses\" Type=\"20\"/>\r\n"
                      L"\t<ProductionCell CellId=\"C1\" Description=\"Lathes\" Type=\"x\"/>\r\n"
                      L"</GetAllCellsData>\r\n";
// A single reason, R1, so the reason dialog opens with that row current and SelectReason has
// exactly one code to return.
const String kReasons = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                        L"<GetAllReasonCodesData>\r\n"
                        L"\t<ReasonCode Code=\"R1\" Description=\"Waiting for material\"/>\r\n"
                        L"</GetAllReasonCodesData>\r\n";

using CellLeaderDialogsTest = CellLeaderFixture;

} // namespace

// An entry splits at "/" into an id and a sequence number. A missing or non-numeric number yields
// a sequence of -1.
TEST_F(CellLeaderDialogsTest, FindEntriesGiveIdAndSequenceNumber)
{
    struct Case
    {
        const wchar_t* entry;
        const wchar_t* id;
        int sequence;
    };
    // Traced cases: "K100/7" gives K100 and 7. "K100" has no slash, so it gives an empty id and
    // -1. "K100/x" keeps the id K100, but its number does not convert, so it gives -1.
    const Case cases[] = {{L"K100/7", L"K100", 7}, {L"K100", L"", -1}, {L"K100/x", L"K100", -1}};
    // The form is created with a null owner, so the unique_ptr is what destroys it.
    std::unique_ptr<TKVFindKanbanForm> dialog(Forms::Create<TKVFindKanbanForm>(nullptr));
    for (const Case& c : cases)
    {
        dialog->KanbanComboBox->SetText(c.entry);
        EXPECT_EQ(dialog->SelectedKanbanId(), c.id) << c.entry;
        EXPECT_EQ(dialog->SelectedSequenceNumber(), c.sequence) << c.entry;
    }

    // Execute sorts the entries and starts on the first.
    dialog->AddKanban(L"K9", 1);
    // Compared as text, "K10" sorts before "K9", so the list order differs from the order in which
    // entries were added.
    dialog->AddKanban(L"K10", 2);
    dialog->AddKanban(L"A1", 3);
    // The hook runs while Execute shows the form modally. Setting mrOk closes it, and Execute
    // returns that result.
    ModalHooks hooks;
    hooks.On(L"TKVFindKanbanForm",
             [](TForm& form)
             {
                 auto& find = static_cast<TKVFindKanbanForm&>(form);
                 // After sorting, the entries read A1/3, K10/2 and K9/1, so the combo starts on
                 // A1/3 even though A1 was added last.
                 EXPECT_EQ(find.KanbanComboBox->Text(), L"A1/3");
                 find.SetModalResult(mrOk);
             });
    EXPECT_EQ(dialog->Execute(), mrOk);
    // Once the form has closed, the selection is read back from the combo's text, "A1/3".
    EXPECT_EQ(dialog->SelectedKanbanId(), L"A1");
    EXPECT_EQ(dialog->SelectedSequenceNumber(), 3);
}

TEST_F(CellLeaderDialogsTest, FindOpensWithItsFirstEntrySelectedSoThatTypingReplacesIt)
{
    std::unique_ptr<TKVFindKanbanForm> dialog(Forms::Create<TKVFindKanbanForm>(nullptr));
    dialog->AddKanban(L"L-BRC340", 1);
    dialog->AddKanban(L"L-BRK100", 4);
    String selected;
    String typed;
    ModalHooks hooks;
    hooks.On(L"TKVFindKanbanForm",
             [&](TForm& form)
             {
                 auto& find = static_cast<TKVFindKanbanForm&>(form);
                 TComboBox& combo = *find.KanbanComboBox;
                 const QWidget* box = combo.Impl().Widget.data();
                 // Focus reaches the modal form asynchronously, so the check polls for up to ten
                 // seconds. It uses isAncestorOf because the focused widget may be a child inside
                 // the combo rather than the combo itself.
                 EXPECT_TRUE(WaitUntil([box] { return box->isAncestorOf(QApplication::focusWidget()); },
                                       std::chrono::seconds(10)))
                     << "the box has the focus";
                 // SelText is captured before typing. It shows that the whole first entry is
                 // selected, which is why typing replaces it instead of appending.
                 selected = combo.SelText();
                 // Keys as the user types them, at the focused widget.
                 for (const WORD key : {WORD('K'), WORD('7')})
                 {
                     // SendKey delivers virtual keys to the focused widget, as a keyboard would.
                     SendKey(combo, key);
                 }
                 typed = combo.Text();
                 form.SetModalResult(mrCancel);
             });
    dialog->Execute();
    EXPECT_EQ(selected, L"L-BRC340/1");
    // With no Shift held, the key 'K' types a lowercase k, so "k7" proves the entry was replaced
    // and not extended.
    EXPECT_EQ(typed, L"k7") << "typing replaces the first entry";
}

TEST_F(CellLeaderDialogsTest, FindListsItsEntriesInTextOrderKeepingDuplicates)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<String, int>> added;
        std::vector<String> shown;
    };
    // byTextNotByNumber puts K10 before K9. aPrefixFirst orders "K1/1", "K1/10", "K1/2" character
    // by character. letterCaseAside ignores case, giving a1, A2, b1. duplicatesKept lists K2/1
    // twice. none shows an empty list.
    const Case cases[] = {
        {"byTextNotByNumber", {{L"K9", 1}, {L"K10", 2}, {L"A1", 3}}, {L"A1/3", L"K10/2", L"K9/1"}},
        {"aPrefixFirst", {{L"K1", 2}, {L"K1", 10}, {L"K1", 1}}, {L"K1/1", L"K1/10", L"K1/2"}},
        {"letterCaseAside", {{L"b1", 1}, {L"A2", 1}, {L"a1", 1}}, {L"a1/1", L"A2/1", L"b1/1"}},
        {"duplicatesKept", {{L"K2", 1}, {L"K1", 1}, {L"K2", 1}}, {L"K1/1", L"K2/1", L"K2/1"}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
    {
        // Labels any failure with the case name, because all cases share the same assertions.
        SCOPED_TRACE(c.name);
        // Each case gets a fresh dialog, so entries from earlier cases do not pile up in the list.
        std::unique_ptr<TKVFindKanbanForm> dialog(Forms::Create<TKVFindKanbanForm>(nullptr));
        for (const auto& [id, sequence] : c.added)
        {
            dialog->AddKanban(id, sequence);
        }
        String first;
        std::vector<String> shown;
        ModalHooks hooks;
        hooks.On(L"TKVFindKanbanForm",
                 [&](TForm& form)
                 {
                     TComboBox& combo = *static_cast<TKVFindKanbanForm&>(form).KanbanComboBox;
                     first = combo.Text();
                     // What the list shows: each entry chosen in turn.
                     for (int i = 0; i < combo.Items().Count(); ++i)
                     {
                         // Choosing each index in turn and reading Text records what the list
                         // shows in order, including duplicates.
                         combo.SetItemIndex(i);
                         shown.push_back(combo.Text());
                     }
                     form.SetModalResult(mrCancel);
                 });
        dialog->Execute();
        EXPECT_EQ(shown, c.shown);
        // With no entries the combo text is expected to be empty. Otherwise it is the first sorted
        // entry.
        EXPECT_EQ(first, c.shown.empty() ? String() : c.shown.front()) << "it starts on the first";
    }
}

// Adding many entries must not rebuild the list each time. The model's row insertions are counted
// to prove it.
TEST_F(CellLeaderDialogsTest, FindTakesEachOfManyEntriesIntoItsListOnce)
{
    std::unique_ptr<TKVFindKanbanForm> dialog(Forms::Create<TKVFindKanbanForm>(nullptr));
    auto* combo = static_cast<QComboBox*>(dialog->KanbanComboBox->Impl().Widget.data());
    long long inserted = 0;
    // The rowsInserted signal reports a first and last row index. last - first + 1 rows are
    // counted per signal, so a single bulk fill of 2000 rows adds 2000.
    QObject::connect(combo->model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    constexpr int count = 2000;
    // All entries share the id K and arrive in descending sequence, so the sort has to reorder
    // every one of them. None may be dropped as a duplicate id.
    for (int i = count; i > 0; --i)
    {
        dialog->AddKanban(L"K", i);
    }
    ModalHooks hooks;
    int listed = 0;
    hooks.On(L"TKVFindKanbanForm",
             [&](TForm& form)
             {
                 listed = combo->count();
                 form.SetModalResult(mrCancel);
             });
    dialog->Execute();
    // All 2000 entries appear even though they share one id.
    EXPECT_EQ(listed, count);
    // A list filled anew with every entry added takes count x (count + 1) / 2 rows.
    EXPECT_EQ(inserted, count) << "the list is filled once, when the dialog opens";
}

// OK is enabled only when cells were loaded. Each dialog removes its cached copy of the answer,
// whether it loaded, was empty or failed.
TEST_F(CellLeaderDialogsTest, CellSelectionListsTheCellsAndNeedsOneForOK)
{
    // The fixture's home determines the cache folder. Counting its files shows whether a dialog's
    // copy of the XML still exists.
    const std::filesystem::path cache = CacheFolderOf(home);
    fake->Answer(L"GetAllCells", {{L"prmXmlStreamP", ::Variant(kCells)}});
    {
        std::unique_ptr<TKVSelectionDLG> dialog(
            Forms::Create<TKVSelectionDLG>(nullptr, L"Production cell selection"));
        EXPECT_EQ(dialog->Caption(), L"Production cell selection");
        // While the dialog is alive, exactly one cached file holds the loaded answer.
        EXPECT_EQ(FilesIn(cache), 1u);
        EXPECT_TRUE(dialog->ButtonOf(mbOK)->Enabled());
        EXPECT_EQ(dialog->CellsDataset->RecordCount(), 2);
        // A type that does not convert keeps the previous cell's.
        dialog->CellsDataset->Last();
        // The dataset keeps document order, C2 then C1, so Last lands on C1. Because C1's "x" type
        // does not convert, SelectedCellType still reports 20, C2's value.
        EXPECT_EQ(dialog->SelectedCellId(), L"C1");
        EXPECT_EQ(dialog->SelectedCellType(), 20);
        // With the dataset closed, the selection falls back to an empty id and type -1.
        dialog->CellsDataset->Close();
        EXPECT_EQ(dialog->SelectedCellId(), L"");
        EXPECT_EQ(dialog->SelectedCellType(), -1);
    }
    // When the scope ends the dialog is destroyed, and with it the cached copy.
    EXPECT_EQ(FilesIn(cache), 0u) << "the dialog leaves no copy";

    // A valid document whose root has no cells loads zero rows, so the dialog opens with OK
    // disabled.
    fake->Answer(L"GetAllCells",
                 {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n<GetAllCellsData/>\r\n")}});
    std::unique_ptr<TKVSelectionDLG> empty(Forms::Create<TKVSelectionDLG>(nullptr, L"Cells"));
    EXPECT_FALSE(empty->ButtonOf(mbOK)->Enabled());

    // An unclosed root element fails to parse, so Create throws instead of returning a dialog.
    fake->Answer(L"GetAllCells", {{L"prmXmlStreamP", ::Variant(L"<GetAllCellsData>")}});
    EXPECT_THROW(Forms::Create<TKVSelectionDLG>(nullptr, L"Cells"), Exception);
    // The empty dialog is destroyed before the count, so the zero covers both it and the creation
    // that threw.
    empty.reset();
    EXPECT_EQ(FilesIn(cache), 0u) << "a dialog that failed to load leaves no copy either";
}

TEST_F(CellLeaderDialogsTest, RemarkDialogGivesTheCodeUnlessUnassignedIsTicked)
{
    fake->Answer(L"GetAllReasonCodes", {{L"prmXmlStreamP", ::Variant(kReasons)}});
    ModalHooks hooks;
    // The hook runs once per SelectReason call. tick decides whether it checks "unassigned" before
    // pressing OK.
    bool tick = false;
    bool checkBoxEnabled = false;
    hooks.On(L"TKVSelectOnHoldReasonForm",
             [&](TForm& form)
             {
                 auto& dialog = static_cast<TKVSelectOnHoldReasonForm&>(form);
                 checkBoxEnabled = dialog.UnassignedReasonCheckBox->Enabled();
                 dialog.UnassignedReasonCheckBox->SetChecked(tick);
                 dialog.SetModalResult(mrOk);
             });
    {
        std::unique_ptr<TKVSelectOnHoldReasonForm> dialog(Forms::Create<TKVSelectOnHoldReasonForm>(nullptr));
        EXPECT_TRUE(dialog->ButtonOf(mbOK)->Enabled());
        // The code starts as "old" so the test can see SelectReason overwrite it in both cases.
        String code = L"old";
        EXPECT_EQ(dialog->SelectReason(code), mrOk);
        // Unticked, the code is the current row's, R1.
        EXPECT_EQ(code, L"R1");
        EXPECT_TRUE(checkBoxEnabled);

        tick = true;
        EXPECT_EQ(dialog->SelectReason(code), mrOk);
        // Ticked, the code is cleared, and the grid takes clInactiveBorder to show it no longer
        // applies.
        EXPECT_EQ(code, L"") << "ticked: no remark";
        EXPECT_EQ(dialog->OnHoldDBGrid->Color(), clInactiveBorder);

        // UnassignedForbidden disables the checkbox before the dialog shows, and the grid goes
        // back to clWindow.
        dialog->UnassignedForbidden = true;
        tick = false;
        dialog->SelectReason(code);
        EXPECT_FALSE(checkBoxEnabled);
        EXPECT_EQ(dialog->OnHoldDBGrid->Color(), clWindow);
    }
    // Nothing is left in the home's cache folder after the reason dialog is destroyed.
    EXPECT_EQ(FilesIn(CacheFolderOf(home)), 0u);
}

TEST_F(CellLeaderDialogsTest, ListDialogsOpenAtTheirSizeWithTheGridFillingThem)
{
    fake->Answer(L"GetAllCells", {{L"prmXmlStreamP", ::Variant(kCells)}});
    fake->Answer(L"GetAllReasonCodes", {{L"prmXmlStreamP", ::Variant(kReasons)}});
    std::unique_ptr<TKVSelectionDLG> cells(Forms::Create<TKVSelectionDLG>(nullptr, String(L"Cells")));
    std::unique_ptr<TKVSelectOnHoldReasonForm> reasons(Forms::Create<TKVSelectOnHoldReasonForm>(nullptr));
    struct Case
    {
        TKVModalForm* dialog;
        TControl* grid;
        int width;
        int height;
        TRect room; // what the grid fills of the client area
    };
    // The cells grid fills the whole client area above the buttons. The reasons grid leaves 8
    // pixels at the left, right and bottom, and 32 at the top.
    const Case cases[] = {
        {cells.get(), cells->SelectionDBGrid, 335, 276, Rect(0, 0, 0, 0)},
        {reasons.get(), reasons->OnHoldDBGrid, 409, 350, Rect(8, 32, 8, 8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(StringToUtf8(c.dialog->ClassName()));
        EXPECT_EQ(c.dialog->Width(), c.width) << "no size kept for this user yet";
        EXPECT_EQ(c.dialog->Height(), c.height);
        // Checking at the default size and again 100 pixels larger shows that the grid is anchored
        // and grows with the dialog.
        for (const int grow : {0, 100})
        {
            c.dialog->SetBounds(0, 0, c.width + grow, c.height + grow);
            // The button panel height is read after each resize, because the grid's bottom edge
            // sits above that panel.
            const int buttons = c.dialog->ButtonPanel->Height();
            EXPECT_EQ(c.grid->Left(), c.room.Left);
            EXPECT_EQ(c.grid->Top(), c.room.Top);
            EXPECT_EQ(c.grid->Left() + c.grid->Width(), c.dialog->ClientWidth() - c.room.Right);
            EXPECT_EQ(c.grid->Top() + c.grid->Height(), c.dialog->ClientHeight() - buttons - c.room.Bottom);
        }
    }
}

TEST_F(CellLeaderDialogsTest, FindAndQuantityDialogsOpenAtTheirSize)
{
    std::unique_ptr<TKVFindKanbanForm> find(Forms::Create<TKVFindKanbanForm>(nullptr));
    std::unique_ptr<TKVCompletedQtyDlg> quantity(Forms::Create<TKVCompletedQtyDlg>(nullptr));
    struct Case
    {
        TForm* dialog;
        int width;
        int height;
    };
    // The default sizes are 295 by 141 for find and 350 by 225 for quantity, since no saved size
    // exists for the test user.
    for (const Case& c : {Case{find.get(), 295, 141}, Case{quantity.get(), 350, 225}})
    {
        SCOPED_TRACE(StringToUtf8(c.dialog->ClassName()));
        EXPECT_EQ(c.dialog->Width(), c.width) << "no size kept for this user yet";
        EXPECT_EQ(c.dialog->Height(), c.height);
    }
    EXPECT_LE(find->KanbanComboBox->Left() + find->KanbanComboBox->Width(), find->ClientWidth())
        << "the combo box fills the dialog, nothing is left empty beside it";
}

TEST_F(CellLeaderDialogsTest, CompletedQuantityDialogLimitsTheFlowLine)
{
    std::unique_ptr<TKVCompletedQtyDlg> dialog(Forms::Create<TKVCompletedQtyDlg>(nullptr));
    // The dialog has exactly these four buttons, compared as a set.
    EXPECT_EQ(dialog->Buttons, (TMsgDlgButtons{mbYes, mbOK, mbCancel, mbHelp}));
    // SetToComplete fills only the to-complete field. The entered Quantity stays 0.
    dialog->SetToComplete(12.5);
    EXPECT_DOUBLE_EQ(dialog->ToCompleteEdit->Value(), 12.5);
    EXPECT_DOUBLE_EQ(dialog->Quantity(), 0);

    // A limit of 1 or 0 leaves no choice, so the edit is disabled and FlowLine reports 1.
    for (int count : {1, 0})
    {
        dialog->SetFlowLineLimit(count);
        EXPECT_FALSE(dialog->FlowLineEdit->Enabled()) << count;
        EXPECT_EQ(dialog->FlowLine(), 1) << count;
    }
    // A limit above 1 enables the edit so that a line can be picked.
    dialog->SetFlowLineLimit(3);
    EXPECT_TRUE(dialog->FlowLineEdit->Enabled());
    dialog->FlowLineEdit->SetValue(3);
    wchar_t key = L'2';
    // The key handler is called directly with '2'. It zeroes the key, so the value stays at the 3
    // set through SetValue.
    dialog->FlowLineEdit->OnKeyPress(dialog->FlowLineEdit, key);
    EXPECT_EQ(key, 0) << "typed keys are dropped";
    EXPECT_EQ(dialog->FlowLine(), 3);
}
