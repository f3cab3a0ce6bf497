// The Kanban Detail Board over the fake server: what each kind of kanban shows, the derived texts,
// and what stays when a navigation does not load.
#include "testsupport/FakeServerFixture.h"

#include "boards/KVKanbanDetailBoard_FRM.h"
#include "vcl/controls/QtControls.h"
#include "vcl/rtl/SysExceptions.h"

#include <QLineEdit>

#include <map>

namespace
{
using Attributes = std::map<std::wstring, std::wstring>;

// A production kanban of the writer's shape; prmChanges replace attributes by name.
std::wstring KanbanLine(const Attributes& prmChanges = {})
{
    // The defaults make a production kanban that the board shows as "Production - One time", with
    // no sales order, priority or delivery date. Quantity 1234.5 and CompletedQuantity 200 feed
    // the "1,234.50" and "200.00" checks below.
    Attributes values = {{L"KanbanId", L"K-100"},
                         {L"SeqNo", L"4"},
                         {L"StartDate", L"2027/03/15"},
                         {L"DueDate", L"2027/03/17"},
                         {L"Quantity", L"1234.5"},
                         {L"CompletedQuantity", L"200"},
                         {L"Type", L"40"},
                         {L"Item", L"BRK-100"},
                         {L"Status", L"20"},
                         {L"OriginCode", L"ASM-1"},
                         {L"ParentKanban", L"P-1/2"},
                         {L"NbChildren", L"3"},
                         {L"ReasonCode", L"R1"},
                         {L"SalesOrder", L""},
                         {L"SalesOrderPriority", L""},
                         {L"PriorityDescription", L""},
                         {L"PositionNumber", L"0"},
                         {L"DeliveryDate", L""}};
    // A change replaces the default of the same name or adds a new attribute. Because std::map
    // keeps its keys sorted, the attributes come out in name order, not in the order listed above.
    for (const auto& [name, value] : prmChanges)
    {
        values[name] = value;
    }
    std::wstring line = L"\t<Kanban";
    for (const auto& [name, value] : values)
    {
        // Each attribute is written as name="value" after a space, so the line reads like
        // \t<Kanban CompletedQuantity="200" DeliveryDate="" ... Type="40"/>.
        line += L" " + name + L"=\"" + value + L"\"";
    }
    return line + L"/>";
}

// These changes turn the default line into a supplier kanban. Type 10 is expected to show as
// "Purchase - Replenisment", and the supplier-only quantities feed the "12.50", "30.00" and
// "20.00" checks.
const Attributes Supplier = {{L"Type", L"10"},
                             {L"OriginCode", L"SUP-9"},
                             {L"AvailableQuantity", L"12.5"},
                             {L"AcknowledgedQuantity", L"30"},
                             {L"ShippedQuantity", L"20"}};

// The field's whole text fits in it, or it shows the text's start (not its end, where the entry
// field's cursor would put it).
bool FitsOrShowsItsStart(const TEdit& prmEdit)
{
    // The check reads the Qt line edit that draws the TEdit, because only the widget knows the
    // font, the width and the cursor.
    const auto* edit = static_cast<const QLineEdit*>(ControlWidget(prmEdit));
    // The room is the contents width less 4 pixels, so a text that ends within 4 pixels of the
    // edge counts as not fitting.
    const int room = edit->contentsRect().width() - 4;
    // A text too wide for the field still passes when the cursor is at 0, because the line edit
    // then shows the text's first characters.
    return edit->fontMetrics().horizontalAdvance(edit->text()) <= room || edit->cursorPosition() == 0;
}

// Fixed separators and date format keep the expected texts the same on every machine. For example,
// 2027/03/15 shows as "15/03/2027" and 1234.5 shows as "1,234.50".
TFormatSettings DisplaySettings()
{
    TFormatSettings settings = FormatSettings();
    settings.ShortDateFormat = L"dd/mm/yyyy";
    settings.DateSeparator = L'/';
    settings.DecimalSeparator = L'.';
    settings.ThousandSeparator = L',';
    return settings;
}

class KanbanDetailBoardTest : public FakeServerFixture
{
protected:
    // The board has no owner, so the unique_ptr alone frees it. The cache-file test relies on this
    // when it resets the pointer.
    KanbanDetailBoardTest() { board.reset(Forms::Create<TKVKanbanDetailBoardForm>(nullptr)); }
    // The fake's answer must be set before SetNavigationContext, because navigating is what calls
    // GetKanbanDetail. The default id and sequence number match KanbanLine's defaults, K-100 and
    // 4.
    void Navigate(const std::wstring& prmKanbanLine, const String& prmId = L"K-100", int prmSeqNo = 4)
    {
        AnswerText(L"GetKanbanDetail", L"prmKanbanInfo",
                   Document({L"<GetKanbanDetail>", prmKanbanLine, L"</GetKanbanDetail>"}));
        board->SetNavigationContext(prmId, prmSeqNo);
    }

    // settings is declared before board, so the display settings are in force when the board is
    // created and are restored only after the board is freed.
    ScopedFormatSettings settings{DisplaySettings()};
    std::unique_ptr<TKVKanbanDetailBoardForm> board;
};
} // namespace

TEST_F(KanbanDetailBoardTest, EveryFieldIsFoundByItsName)
{
    // UnnamedOf gives back the names that are not found on the board, so an empty list means every
    // field, label and button named here exists.
    EXPECT_EQ(
        UnnamedOf(*board, {L"KanbanEdit",          L"ItemEdit",           L"TypeEdit",
                           L"QuantityEdit",        L"StartDateEdit",      L"DueDateEdit",
                           L"StatusEdit",          L"CompletedQtyEdit",   L"ParentEdit",
                           L"NbChildrenEdit",      L"ProductionCellEdit", L"RemarkEdit",
                           L"SalesOrderEdit",      L"DeliveryDateEdit",   L"PriorityEdit",
                           L"AcknowledgedQtyEdit", L"ShippedQtyEdit",     L"CompletedOrAvailableQtyLabel",
                           L"OriginCodeLabel",     L"PriorityLabel",      L"AckQtyLabel",
                           L"ShippedQtyLabel",     L"CloseButton"}),
        std::vector<String>{});
}

TEST_F(KanbanDetailBoardTest, SupplierAndProductionKanbansShowTheirOwnQuantities)
{
    // Each case pairs attribute changes with the exact type text, origin label, quantity label and
    // quantity text it expects, and says whether the supplier fields are visible.
    struct Case
    {
        const char* name;
        Attributes changes;
        String type, origin, quantityLabel, quantity;
        bool supplierFields;
    };
    // The supplier case with type 20 instead of 10 is expected to show "Purchase - One time".
    Attributes supplierOneTime = Supplier;
    supplierOneTime[L"Type"] = L"20";
    const Case cases[] = {
        {"production one-time",
         {},
         L"Production - One time",
         L"Production Cell",
         L"Completed Quantity",
         L"200.00",
         false},
        {"supplier replenishment", Supplier, L"Purchase - Replenisment", L"Supplier", L"Available Quantity",
         L"12.50", true},
        {"production replenishment",
         {{L"Type", L"30"}},
         L"Production  - Replenishment",
         L"Production Cell",
         L"Completed Quantity",
         L"200.00",
         false},
        {"supplier one-time", supplierOneTime, L"Purchase - One time", L"Supplier", L"Available Quantity",
         L"12.50", true},
    };
    // The same board is navigated through all four cases in turn. Each case therefore also checks
    // that labels and visibility set by the previous kind of kanban are replaced.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Navigate(KanbanLine(c.changes));
        EXPECT_EQ(board->TypeEdit->Text(), c.type);
        for (const TEdit* edit :
             {board->TypeEdit, board->StatusEdit, board->ProductionCellEdit, board->ItemEdit})
        {
            // Long type, status, cell and item texts must not be left scrolled to their end.
            EXPECT_TRUE(FitsOrShowsItsStart(*edit))
                << StringToUtf8(edit->Name()) << ": " << StringToUtf8(edit->Text());
        }
        EXPECT_EQ(board->OriginCodeLabel->Caption(), c.origin);
        EXPECT_EQ(board->CompletedOrAvailableQtyLabel->Caption(), c.quantityLabel);
        // A production kanban shows CompletedQuantity here (200 gives "200.00"). A supplier kanban
        // shows AvailableQuantity in the same field (12.5 gives "12.50"), under the label switched
        // with it.
        EXPECT_EQ(board->CompletedQtyEdit->Text(), c.quantity);
        for (TControl* control :
             {static_cast<TControl*>(board->ShippedQtyEdit),
              static_cast<TControl*>(board->AcknowledgedQtyEdit),
              static_cast<TControl*>(board->ShippedQtyLabel), static_cast<TControl*>(board->AckQtyLabel)})
        {
            // The shipped and acknowledged fields and their labels appear for supplier kanbans
            // only, and hide again when the next case is a production kanban.
            EXPECT_EQ(control->Visible(), c.supplierFields);
        }
        if (c.supplierFields)
        {
            EXPECT_EQ(board->ShippedQtyEdit->Text(), L"20.00");
            EXPECT_EQ(board->AcknowledgedQtyEdit->Text(), L"30.00");
        }
    }
    EXPECT_TRUE(board->Visible());
    // The first argument of the last GetKanbanDetail call is the id given to SetNavigationContext.
    EXPECT_EQ(ArgumentText(fake->LastCall(L"GetKanbanDetail").Arguments.at(0)), L"K-100");
}

TEST_F(KanbanDetailBoardTest, DerivedTexts)
{
    Navigate(KanbanLine());
    // The id and the sequence number are joined with a slash: K-100 and 4 give "K-100/4".
    EXPECT_EQ(board->KanbanEdit->Text(), L"K-100/4");
    EXPECT_EQ(board->QuantityEdit->Text(), L"1,234.50");
    EXPECT_EQ(board->ParentEdit->Text(), L"P-1/2");
    EXPECT_EQ(board->NbChildrenEdit->Text(), L"3");
    EXPECT_EQ(board->RemarkEdit->Text(), L"R1");
    EXPECT_EQ(board->StartDateEdit->Text(), L"15/03/2027");
    EXPECT_EQ(board->DueDateEdit->Text(), L"17/03/2027");
    // No order, no priority, no delivery date.
    EXPECT_EQ(board->SalesOrderEdit->Text(), L"");
    // The priority and its description are joined by two spaces even when both are empty, which
    // leaves "  ". P1 and Urgent give "P1  Urgent".
    EXPECT_EQ(board->PriorityEdit->Text(), L"  ");
    EXPECT_EQ(board->DeliveryDateEdit->Text(), L"");
    EXPECT_FALSE(board->StatusEdit->Text().empty());

    // A second navigation on the same board fills in the order fields that the first one left
    // empty.
    Navigate(KanbanLine({{L"SalesOrder", L"S1"},
                         {L"PositionNumber", L"3"},
                         {L"SalesOrderPriority", L"P1"},
                         {L"PriorityDescription", L"Urgent"},
                         {L"DeliveryDate", L"2027/03/20"}}));
    // The sales order and position number are joined with a slash: S1 and 3 give "S1/3".
    EXPECT_EQ(board->SalesOrderEdit->Text(), L"S1/3");
    EXPECT_EQ(board->PriorityEdit->Text(), L"P1  Urgent");
    EXPECT_EQ(board->DeliveryDateEdit->Text(), L"20/03/2027");
}

TEST_F(KanbanDetailBoardTest, ANavigationThatDoesNotLoadKeepsThePreviousKanban)
{
    Navigate(KanbanLine());
    const int calls = fake->CountOf(L"GetKanbanDetail");

    // An empty id makes no server call and leaves the shown kanban as it was.
    board->SetNavigationContext(L"", 7);
    EXPECT_EQ(fake->CountOf(L"GetKanbanDetail"), calls);
    EXPECT_EQ(board->KanbanEdit->Text(), L"K-100/4");

    // Fail makes the fake answer every GetKanbanDetail call with E_FAIL and these details until
    // Succeed is called. The board lets the EOleException out and keeps showing K-100/4.
    fake->Fail(L"GetKanbanDetail", E_FAIL, ErrorDetails{GUID_NULL, L"Ostrel", L"Kanban not found.", L"", 0});
    EXPECT_THROW(board->SetNavigationContext(L"K-200", 1), EOleException);
    EXPECT_EQ(board->KanbanEdit->Text(), L"K-100/4");
    fake->Succeed(L"GetKanbanDetail");

    // A cut-off document reaches the parser, and the error text must name the XML parse error.
    AnswerText(L"GetKanbanDetail", L"prmKanbanInfo", L"<GetKanbanDetail><Kanban");
    try
    {
        board->SetNavigationContext(L"K-200", 1);
        // This line is reached only when the broken document loads without throwing.
        ADD_FAILURE() << "a document that does not parse loads";
    }
    catch (const Exception& error)
    {
        EXPECT_NE(error.Message().find(L"XML parse error : "), String::npos);
    }
    EXPECT_EQ(board->KanbanEdit->Text(), L"K-100/4");
}

// Each navigation starts from an empty record: a value that does not convert shows empty, never
// the previous kanban's.
TEST_F(KanbanDetailBoardTest, AnUnreadableValueDoesNotShowThePreviousKanbansValue)
{
    Navigate(
        KanbanLine({{L"DeliveryDate", L"2027/03/20"}, {L"SalesOrder", L"S1"}, {L"PositionNumber", L"3"}}));
    ASSERT_EQ(board->DeliveryDateEdit->Text(), L"20/03/2027");
    // "0000/00/00" is not a date and "x" is not a number. Because each load starts from an empty
    // record, they show as an empty date and position 0 ("S2/0"), not as the previous 20/03/2027
    // or 3.
    Navigate(KanbanLine({{L"KanbanId", L"K-200"},
                         {L"DeliveryDate", L"0000/00/00"},
                         {L"SalesOrder", L"S2"},
                         {L"PositionNumber", L"x"}}),
             L"K-200");
    EXPECT_EQ(board->DeliveryDateEdit->Text(), L"");
    EXPECT_EQ(board->SalesOrderEdit->Text(), L"S2/0");
}

TEST_F(KanbanDetailBoardTest, TheCacheFileLivesUntilTheNextNavigationOrTheWindowGoes)
{
    Navigate(KanbanLine());
    // The cache file belongs to the board's data module. It exists after a load and must be gone
    // once the board is freed.
    const String first = board->DataModule()->CacheFileName();
    ASSERT_TRUE(std::filesystem::exists(first));
    board.reset();
    EXPECT_FALSE(std::filesystem::exists(first));
}
