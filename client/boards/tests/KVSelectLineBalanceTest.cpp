// The line-balance dialog over the fake server: which item it opens on, what it lists, what OK and
// Cancel send, and a document without items.
#include "testsupport/FakeServerFixture.h"

#include "boards/KVSelectLineBalance_DLG.h"
#include "vcl/db/TField.h"
#include "vcl/rtl/SysExceptions.h"

#include <filesystem>

namespace
{
// Builds one tab-indented LineBalance element in which only the id, the selected flag, the expiry,
// the takt time and the time unit vary. With the defaults the expiry is empty, the takt time is 90
// and the unit is 20, which the multi-model test expects as 90m; unit 10 shows as 90h in the
// cancel test.
std::wstring LineBalance(const std::wstring& prmId, int prmSelected, const std::wstring& prmExpiry = L"",
                         const std::wstring& prmTakt = L"90", const std::wstring& prmUnit = L"20")
{
    return L"\t\t<LineBalance LineBalanceId=\"" + prmId + L"\" ItemId=\"\" IsDefault=\"0\" IsSelected=\"" +
           std::to_wstring(prmSelected) +
           L"\" NumberOfOperators=\"2\" EffectiveDate=\"2027/01/01\" ExpiryDate=\"" + prmExpiry +
           L"\" TaktTime=\"" + prmTakt + L"\" CycleTime=\"45\" TimeUnit=\"" + prmUnit + L"\"/>";
}

// Wraps the given LineBalance lines in an Item and its LineBalanceList in the order given, so the
// vector's order is the server's order within the group; the description is "Item " followed by
// the code.
std::vector<std::wstring> ItemGroup(const std::wstring& prmCode, std::vector<std::wstring> prmLineBalances)
{
    std::vector<std::wstring> lines = {
        L"\t<Item ItemCode=\"" + prmCode + L"\" ItemDesc=\"Item " + prmCode + L"\">", L"\t<LineBalanceList>"};
    lines.insert(lines.end(), prmLineBalances.begin(), prmLineBalances.end());
    lines.push_back(L"\t</LineBalanceList>");
    lines.push_back(L"\t</Item>");
    return lines;
}

// Each test starts from a fresh dialog for cell ASM-1 with a set date and time stamp. It then sets
// the cell type, queues the server's answer, hooks the modal showing and calls Execute.
class SelectLineBalanceTest : public FakeServerFixture
{
protected:
    SelectLineBalanceTest()
    {
        // dd/mm/yyyy with a slash is in force before the dialog exists, so the server's 2027/01/01
        // is expected back as 01/01/2027.
        TFormatSettings display = FormatSettings();
        display.ShortDateFormat = L"dd/mm/yyyy";
        display.DateSeparator = L'/';
        settings = std::make_unique<ScopedFormatSettings>(display);
        dialog.reset(Forms::Create<TKVSelectLineBalanceDLG>(nullptr));
        dialog->SetProductionCell(L"ASM-1");
        dialog->SetDate(46463); // 2027/03/15
        dialog->TimeStamp = 46462.5;
    }
    // Joins every group's lines under one GetLineBalance root with CRLF line ends and queues the
    // text as the fake server's answer to GetLineBalances. No groups gives a root with no items.
    void AnswerGroups(const std::vector<std::vector<std::wstring>>& prmGroups)
    {
        std::wstring text = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GetLineBalance>\r\n";
        for (const auto& group : prmGroups)
        {
            for (const std::wstring& line : group)
            {
                text += line + L"\r\n";
            }
        }
        AnswerText(L"GetLineBalances", L"prmLineBalanceV", text + L"</GetLineBalance>\r\n");
    }
    // The current row's id and the ids of every row.
    String CurrentId() { return dialog->GridDataset->FieldByName(L"LINEBALANCEID")->AsString(); }
    // Walks the grid from First to Eof, which leaves the cursor past the last row; the multi-model
    // test calls First before OK so that the row sent is C0.
    std::vector<String> Ids()
    {
        std::vector<String> ids;
        for (dialog->GridDataset->First(); !dialog->GridDataset->Eof(); dialog->GridDataset->Next())
        {
            ids.push_back(CurrentId());
        }
        return ids;
    }

    // Declared before the dialog, so the dialog is destroyed first while the display format is
    // still in force.
    std::unique_ptr<ScopedFormatSettings> settings;
    // Callbacks given to On run while a dialog of that class is shown and end it by setting a
    // modal result; the tests check that its Unexpected list stays empty.
    ModalHooks hooks;
    std::unique_ptr<TKVSelectLineBalanceDLG> dialog;
};
} // namespace

// With no size stored yet the dialog opens at 282 by 365. UnnamedOf must return none of the listed
// names for every control to be reachable by its name.
TEST_F(SelectLineBalanceTest, OpensAtItsSizeWithEveryControlFoundByItsName)
{
    EXPECT_EQ(dialog->Width(), 282) << "no size kept for this user yet";
    EXPECT_EQ(dialog->Height(), 365);
    EXPECT_EQ(UnnamedOf(*dialog, {L"Panel1", L"ProductionCellEdit", L"SelectedDateEdit", L"ItemComboBox",
                                  L"XButton", L"KanbanIDEdit", L"SeqNoEdit", L"LineBalanceDBGrid",
                                  L"PopupMenu1", L"Showcurrentactivelinebalance1"}),
              std::vector<String>{});
}

// Cell type 10 with one NOITEM group: the combo stays empty and disabled, the row opened on is A1,
// the one marked selected, and OK sends A1 with an empty item as the last argument.
TEST_F(SelectLineBalanceTest, AMixedModelCellShowsNoPseudoItemAndSendsNoItem)
{
    dialog->SetCellType(10);
    dialog->KanbanIDEdit->SetText(L"K-1");
    dialog->SeqNoEdit->SetValue(3);
    AnswerGroups({ItemGroup(L"NOITEM", {LineBalance(L"A0", 0), LineBalance(L"A1", 1)})});
    hooks.On(L"TKVSelectLineBalanceDLG",
             [&](TForm& prmForm)
             {
                 auto& shown = static_cast<TKVSelectLineBalanceDLG&>(prmForm);
                 EXPECT_EQ(shown.ItemComboBox->Text(), L"");
                 EXPECT_EQ(shown.ItemComboBox->Items().Count(), 0);
                 EXPECT_FALSE(shown.ItemComboBox->Enabled());
                 EXPECT_EQ(CurrentId(), L"A1") << "the line balance in force";
                 EXPECT_TRUE(shown.ButtonOf(mbOK)->Enabled());
                 // Every column whole.
                 int columns = 0;
                 for (int c = 0; c < shown.LineBalanceDBGrid->ColCount(); ++c)
                 {
                     columns += std::max(0, shown.LineBalanceDBGrid->ColWidths(c)) +
                                shown.LineBalanceDBGrid->GridLineWidth();
                 }
                 EXPECT_LE(columns, shown.LineBalanceDBGrid->ClientWidth());
                 EXPECT_GT(shown.Width(), shown.GetDefaultWidth());
                 shown.SetModalResult(mrOk);
             });
    EXPECT_EQ(dialog->Execute(), mrOk);
    // The request carries the cell, the kanban id and the sequence number as its first three
    // arguments, taken from the edits set above.
    const FakeOstrelCall& request = fake->LastCall(L"GetLineBalances");
    EXPECT_EQ(ArgumentText(request.Arguments.at(0)), L"ASM-1");
    EXPECT_EQ(ArgumentText(request.Arguments.at(1)), L"K-1");
    EXPECT_EQ(ArgumentInt(request.Arguments.at(2)), 3);
    const FakeOstrelCall& set = fake->LastCall(L"SetLineBalance");
    EXPECT_EQ(ArgumentText(set.Arguments.at(0)), L"ASM-1");
    EXPECT_EQ(ArgumentText(set.Arguments.at(2)), L"A1");
    EXPECT_EQ(ArgumentText(set.Arguments.back()), L"") << "no item for a mixed-model cell";
    EXPECT_TRUE(hooks.Unexpected.empty());
    EXPECT_TRUE(dialogs.Messages().empty()) << "opened without an error";
}

// Groups arrive as C, A, B and the combo lists A, B, C. The preferred item B opens with its one
// row B0. Picking index 2 selects C, whose rows keep the server order C0, C1, C2 while the current
// row becomes C1, the selected one; First then moves to C0, so OK sends C0 with item C.
TEST_F(SelectLineBalanceTest, AMultiModelCellOpensOnThePreferredItemAndListsTheChosenOne)
{
    dialog->SetCellType(20);
    dialog->SetItem(L"B");
    AnswerGroups({ItemGroup(L"C", {LineBalance(L"C0", 0), LineBalance(L"C1", 1), LineBalance(L"C2", 0)}),
                  ItemGroup(L"A", {LineBalance(L"A0", 1)}), ItemGroup(L"B", {LineBalance(L"B0", 1, L"")})});
    std::vector<String> items;
    hooks.On(L"TKVSelectLineBalanceDLG",
             [&](TForm& prmForm)
             {
                 auto& shown = static_cast<TKVSelectLineBalanceDLG&>(prmForm);
                 for (int i = 0; i < shown.ItemComboBox->Items().Count(); ++i)
                 {
                     items.push_back(shown.ItemComboBox->Items()[i]);
                 }
                 EXPECT_TRUE(shown.ItemComboBox->Enabled());
                 EXPECT_EQ(shown.ItemComboBox->Text(), L"B");
                 EXPECT_EQ(Ids(), (std::vector<String>{L"B0"}));
                 // An open expiry date shows empty; a takt time in the server's minutes.
                 EXPECT_EQ(shown.GridDataset->FieldByName(L"EXPIRYDATE")->DisplayText(), L"");
                 EXPECT_EQ(shown.GridDataset->FieldByName(L"EFFECTIVEDATE")->DisplayText(), L"01/01/2027");
                 EXPECT_EQ(shown.GridDataset->FieldByName(L"TAKTTIME")->DisplayText(), L"90m");
                 EXPECT_FALSE(shown.GridDataset->FieldByName(L"TIMEUNIT")->Visible);

                 shown.ItemComboBox->SetItemIndex(2);
                 shown.ItemComboBoxChange(shown.ItemComboBox);
                 EXPECT_EQ(CurrentId(), L"C1");
                 EXPECT_EQ(Ids(), (std::vector<String>{L"C0", L"C1", L"C2"}));
                 shown.GridDataset->First();
                 shown.SetModalResult(mrOk);
             });
    EXPECT_EQ(dialog->Execute(), mrOk);
    EXPECT_EQ(items, (std::vector<String>{L"A", L"B", L"C"}));
    const FakeOstrelCall& set = fake->LastCall(L"SetLineBalance");
    EXPECT_EQ(ArgumentText(set.Arguments.at(2)), L"C0");
    EXPECT_EQ(ArgumentText(set.Arguments.back()), L"C");
    EXPECT_TRUE(dialogs.Messages().empty()) << "opened without an error";
}

// Unit 10 shows the takt time 90 as 90h. The cache file named while the dialog is shown exists at
// that point, Cancel sends no SetLineBalance, and the file is gone once the dialog object is
// destroyed.
TEST_F(SelectLineBalanceTest, CancelSendsNothingAndEachOpeningHasItsOwnCacheFile)
{
    dialog->SetCellType(10);
    AnswerGroups({ItemGroup(L"NOITEM", {LineBalance(L"A0", 1, L"", L"90", L"10")})});
    String cacheFile;
    hooks.On(L"TKVSelectLineBalanceDLG",
             [&](TForm& prmForm)
             {
                 auto& shown = static_cast<TKVSelectLineBalanceDLG&>(prmForm);
                 cacheFile = shown.CacheFileName();
                 EXPECT_TRUE(std::filesystem::exists(cacheFile));
                 EXPECT_EQ(shown.GridDataset->FieldByName(L"TAKTTIME")->DisplayText(), L"90h");
                 shown.SetModalResult(mrCancel);
             });
    EXPECT_EQ(dialog->Execute(), mrCancel);
    EXPECT_EQ(fake->CountOf(L"SetLineBalance"), 0);
    dialog.reset();
    EXPECT_FALSE(std::filesystem::exists(cacheFile));
}

// With no Item at all, Execute throws EListError, the hooks record nothing unexpected and no
// SetLineBalance is sent.
TEST_F(SelectLineBalanceTest, ADocumentWithoutItemsRaisesTheListIndexErrorAndDoesNotOpen)
{
    dialog->SetCellType(10);
    AnswerGroups({});
    EXPECT_THROW(dialog->Execute(), EListError);
    EXPECT_TRUE(hooks.Unexpected.empty());
    EXPECT_EQ(fake->CountOf(L"SetLineBalance"), 0);
}

TEST_F(SelectLineBalanceTest, AServerErrorKeepsTheDialogClosed)
{
    // GetLineBalances is made to fail with the given code and error details; Execute passes the
    // failure on as EOleException.
    fake->Fail(L"GetLineBalances", 0x800C0101, ErrorDetails{GUID_NULL, L"Ostrel", L"ASM-1", L"", 0});
    EXPECT_THROW(dialog->Execute(), EOleException);
    EXPECT_TRUE(hooks.Unexpected.empty());
}
