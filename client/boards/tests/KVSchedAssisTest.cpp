// The scheduler assistant's balloon: reading questions, message texts, links, the layout, the
// polling of the status handle, and the loop's end after a failure.
#include "testsupport/FakeMainWindowFixture.h"

#include "boards/KVProductionLevelingBoard_DM.h"
#include "boards/KVSchedAssis_FRM.h"
#include "framework/KVMessages_UNT.h"
#include "msxml/DOMDocument.h"
#include "vcl/controls/TLabel.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/SysExceptions.h"

#include <functional>

namespace
{
// Runs the call and returns the message of the Exception it throws, or a marker text if it returns
// normally, so tests can compare a failure with EXPECT_EQ instead of writing their own try blocks.
String ErrorText(const std::function<void()>& prmCall)
{
    try
    {
        prmCall();
    }
    catch (const Exception& error)
    {
        return error.Message();
    }
    return L"<no error>";
}

// A question in the writer's shape, with CR LF and tabs between the elements.
String Question(const String& prmMessage = L"<Message>Move it?</Message>",
                const String& prmResponses = L"<ResponseMsg Value=\"1\">Yes</ResponseMsg>"
                                             L"<ResponseMsg Value=\"4\">No</ResponseMsg>",
                const String& prmExtra = L"")
{
    // prmExtra goes inside the root ahead of the message, which is where the tests put warning
    // stacks and navigation lists; the CR LF and tab runs make the reader skip whitespace text
    // between elements.
    return L"<?xml version=\"1.0\"?>\r\n<DXQuestion>\r\n\t" + prmExtra + prmMessage +
           L"\r\n\t<Response>\r\n\t\t" + prmResponses + L"\r\n\t</Response>\r\n</DXQuestion>\r\n";
}

// The EXPECT_TRUE records a parse failure without stopping the test, so FormatXMLNode still runs
// on whatever the document holds; the root element is what gets formatted, with prmArgName naming
// the argument children.
String Format(const String& prmElement, const String& prmArgName = L"MessageArg")
{
    MSXML::DOMDocument document;
    EXPECT_TRUE(document.loadXML(prmElement));
    return FormatXMLNode(document.documentElement(), prmArgName);
}

// Gives every memo 3 lines of 10 pixels so layout numbers do not depend on fonts; the layout test
// expects memos 40 pixels tall from these values, one line more than LineCount reports.
class FixedMetrics : public TKVAssistantMetrics
{
public:
    int LineHeight(const TMemo&) const override { return 10; }
    int LineCount(const TMemo&) const override { return 3; }
};
} // namespace

// Warnings arrive in the order 2, 0, 1 and must come back ordered by Level; the Summary child must
// not leak into MessageText, and the Note element must not become a response.
TEST(SchedulerAssistantReader, SortsWarningsByLevelAndCountsAnswerPositionsOverEveryChild)
{
    const String warnings =
        L"<WarningStack><Message Level=\"2\">two</Message><Message Level=\"0\">zero</Message>"
        L"<Message Level=\"1\" Date=\"2026/12/24\">one<Icon>Warning</Icon></Message></WarningStack>";
    const TKVQuestion question = ReadQuestion(
        Question(L"<Message>Move?<Summary>short</Summary></Message>",
                 L"<Note/><ResponseMsg Value=\"3\">A</ResponseMsg><ResponseMsg>B</ResponseMsg>", warnings));
    ASSERT_EQ(question.Warnings.size(), 3u);
    EXPECT_EQ(question.Warnings[0].Text, L"zero");
    EXPECT_EQ(question.Warnings[1].Text, L"one");
    EXPECT_EQ(question.Warnings[1].IconStem, L"Warning");
    // The Date attribute is read into a date value and compared as a double against the encoded
    // calendar date.
    EXPECT_DOUBLE_EQ(question.Warnings[1].Date, EncodeDate(2026, 12, 24));
    EXPECT_EQ(question.Warnings[2].Text, L"two");
    EXPECT_EQ(question.MessageText, L"Move?");
    EXPECT_EQ(question.SummaryText, L"short");
    ASSERT_EQ(question.Responses.size(), 2u);
    // The Note child gets no entry, so the two ResponseMsg elements hold positions 1 and 2.
    EXPECT_EQ(question.Responses[0].Position, 1);
    EXPECT_EQ(question.Responses[0].Value, 3);
    EXPECT_EQ(question.Responses[1].Position, 2);
    // A ResponseMsg without a Value attribute gets -1 rather than an error.
    EXPECT_EQ(question.Responses[1].Value, -1);
}

// A Response without a Message gives message 12060, and a Message without a Response gives 12061;
// a non-integer Value has its own English text.
TEST(SchedulerAssistantReader, RefusesQuestionsItCannotShow)
{
    EXPECT_EQ(ErrorText([] { ReadQuestion(L"<DXQuestion><Response/></DXQuestion>"); }), LoadMessage(12060));
    EXPECT_EQ(ErrorText([] { ReadQuestion(L"<DXQuestion><Message>m</Message></DXQuestion>"); }),
              LoadMessage(12061));
    EXPECT_EQ(ErrorText(
                  [] {
                      ReadQuestion(
                          Question(L"<Message>m</Message>", L"<ResponseMsg Value=\"x\">A</ResponseMsg>"));
                  }),
              L"Response value must be an integer");
    const String broken = L"<DXQuestion><Message>m</DXQuestion>";
    const String error = ErrorText([&] { ReadQuestion(broken); });
    // rfind with start 0 only matches at the front, so the parse error must begin with the
    // unparsed input, a blank line and the parser's text, followed later by a position line.
    EXPECT_EQ(error.rfind(broken + L"\r\n\r\nXML parse error : ", 0), 0u) << error;
    EXPECT_NE(error.find(L"\r\nPos : "), String::npos) << error;
}

TEST(SchedulerAssistantReader, TakesOnlyPlainIconNames)
{
    // Letters, digits, underscores and hyphens pass.
    for (const wchar_t* stem : {L"Error", L"Warning", L"cap_2-b"})
    {
        EXPECT_TRUE(IsPlainIconStem(stem)) << stem;
    }
    // Empty names and any dot, space, slash or backslash fail, which keeps a stem from reaching
    // outside one name.
    for (const wchar_t* stem : {L"", L"../Error", L"/etc/passwd", L"a.b", L"a b", L"..", L"x\\y"})
    {
        EXPECT_FALSE(IsPlainIconStem(stem)) << stem;
    }
    // A rejected stem in a question is dropped to an empty IconStem; reading does not throw.
    EXPECT_EQ(ReadQuestion(Question(L"<Message>m<Icon>../../secret</Icon></Message>")).IconStem, L"");
}

TEST(SchedulerAssistantText, FormatsMessagesWithTheirArguments)
{
    struct Case
    {
        const wchar_t* Element;
        String Expected;
    };
    // MsgID replaces the element text with the loaded message filled from MessageArg; a
    // "number||detail" text becomes "Error: ", message 12096, CR LF and the detail; each pilcrow
    // pair takes one argument, durations turn 90 minutes into 1h30m and keep 30 hours as 30h, and
    // pairs without any arguments are left as written.
    const Case cases[] = {
        {L"<Message MsgID=\"12120\">x<MessageArg>2026/12/24</MessageArg></Message>",
         L"Not enough capacity is available on 2026/12/24"},
        {L"<Message>-2146696950||K1</Message>", String(L"Error: ") + LoadMessage(12096) + L"\r\nK1"},
        {L"<Message>Takes \u00B6\u00B6<MessageArg Type=\"DURATION-MINUTE\">90</MessageArg></Message>",
         L"Takes 1h30m"},
        {L"<Message>Takes \u00B6\u00B6<MessageArg Type=\"DURATION-HOUR\">30</MessageArg></Message>",
         L"Takes 30h"},
        {L"<Message>A \u00B6\u00B6 and \u00B6\u00B6</Message>", L"A \u00B6\u00B6 and \u00B6\u00B6"},
        {L"<Message>Plain text</Message>", L"Plain text"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Format(c.Element), c.Expected) << c.Element;
    }
    // Two placeholder pairs with a single argument is a count mismatch and throws instead of
    // filling one.
    EXPECT_EQ(
        ErrorText(
            [] { Format(L"<Message>A \u00B6\u00B6 and \u00B6\u00B6<MessageArg>1</MessageArg></Message>"); }),
        L"Argument Count Invalid");
}

TEST(SchedulerAssistantText, RepeatedLinksGiveOneEntryAndShortLinksAreCaptionedWithWhatTheyHave)
{
    const String links =
        L"<Navigations>"
        L"<Navigation WindowID=\"KDB\" MsgID=\"12156\">View<Param>K1</Param><Param>1</Param></Navigation>"
        L"<Navigation WindowID=\"KDB\" MsgID=\"12156\">View<Param>K1</Param><Param>2</Param></Navigation>"
        L"<Navigation WindowID=\"KDB\" MsgID=\"12156\">View<Param>K2</Param><Param>1</Param></Navigation>"
        L"<Navigation WindowID=\"KSB\">Status<Param>K1</Param></Navigation>"
        L"</Navigations>";
    // The Response element is empty, so this question has no answers yet still reads, which lets
    // links be tested alone.
    const String text = L"<DXQuestion><Message>m</Message><Response/>" + links + L"</DXQuestion>";
    const TKVQuestion linked = ReadQuestion(text);
    // The second KDB link to K1 adds no entry, and the entry kept carries the first one's
    // parameters.
    ASSERT_EQ(linked.Navigations.size(), 3u);
    // With a MsgID the caption is the loaded message, then the parameters joined by slashes in
    // parentheses.
    EXPECT_EQ(NavigationCaption(linked.Navigations[0]), LoadMessage(12156) + L" (K1/1)");
    EXPECT_EQ(NavigationCaption(linked.Navigations[1]), LoadMessage(12156) + L" (K2/1)");
    // Without a MsgID the element's own text is the caption, with its one parameter.
    EXPECT_EQ(NavigationCaption(linked.Navigations[2]), L"Status (K1)");
}

namespace
{
class SchedulerAssistant : public FakeMainWindowTest
{
protected:
    // The form gets fixed metrics for the layout tests and handle 5, which later shows up as the
    // first argument of SetDXResponse.
    SchedulerAssistant() : form(Forms::Create<TKVSchedulerAssistantForm>(nullptr))
    {
        form->SetMetrics(std::make_unique<FixedMetrics>());
        form->Handle = 5;
    }

    // One tick with the server answering this status and request.
    void Tick(int prmStatus, const String& prmRequest, const String& prmResult = L"")
    {
        // The three answers are queued before the handler runs, so each tick reads exactly this
        // status, request and result.
        fake->Answer(L"GetDXStatus", {{L"prmDXStatus", ::Variant(int32_t(prmStatus))}});
        fake->Answer(L"GetDXRequest", {{L"prmRequestP", ::Variant(prmRequest.c_str())}});
        fake->Answer(L"GetDXResult", {{L"prmResultP", ::Variant(prmResult.c_str())}});
        // Calling the handler directly makes each tick deterministic without waiting on the timer.
        form->StatusTimerTimer(nullptr);
    }

    std::unique_ptr<TKVSchedulerAssistantForm> form;
};
} // namespace

TEST_F(SchedulerAssistant, ShowsEachQuestionOnceAgainAfterAnAnswerAndEndsWithTheResult)
{
    const String q1 = Question();
    struct Step
    {
        int Status;
        String Request;
        bool Answer;    // press the first answer after the tick
        int ShownAfter; // times the question has been loaded so far
    };
    // Statuses -1 and 0 without a request show nothing; the same request while it is shown does
    // not reload; after an answer and a status 1, the same request loads again; status 2 ends the
    // loop.
    const Step steps[] = {{-1, L"", false, 0}, {0, L"", false, 0}, {0, q1, false, 1}, {0, q1, true, 1},
                          {1, L"", false, 1},  {0, q1, false, 2},  {2, L"", false, 2}};
    int shown = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(&step - steps));
        // A load is recognised when answer buttons appear where there were none before the tick.
        const int loadsBefore = form->AnswerCount();
        Tick(step.Status, step.Request);
        if (form->AnswerCount() > 0 && loadsBefore == 0)
        {
            ++shown;
            EXPECT_TRUE(form->Visible());
            EXPECT_EQ(form->RequestMemo->Lines()[0], L"Move it?");
        }
        EXPECT_EQ(shown, step.ShownAfter);
        if (step.Answer)
        {
            // The first button carries Value 1, so SetDXResponse must receive 1; answering also
            // hides the form and removes its buttons.
            form->AnswerButton(0)->Click();
            EXPECT_EQ(ArgumentInt(fake->LastCall(L"SetDXResponse").Arguments[1]), 1);
            EXPECT_FALSE(form->Visible());
            EXPECT_EQ(form->AnswerCount(), 0);
        }
        // ModalResult stays mrNone on every step until status 2 ends with mrOk.
        EXPECT_EQ(form->ModalResult(), step.Status == 2 ? mrOk : mrNone);
    }
    // No result text was queued, so a successful end leaves Result empty.
    EXPECT_EQ(form->Result, L"");
}

TEST_F(SchedulerAssistant, AFailureTextAsResultCancelsAndIsKept)
{
    // A result in the "number||detail" failure form turns status 2 into mrCancel instead of mrOk,
    // and the text is kept verbatim.
    Tick(2, L"", L"-2146696950||K1");
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_EQ(form->Result, L"-2146696950||K1");
}

TEST_F(SchedulerAssistant, ARefusedPollEndsWithItsCodeInTheClientsWords)
{
    struct Case
    {
        const char* Name;
        ErrorDetails Details; // a plain code comes without any
        String Result;
        String Shown;
    };
    ErrorDetails described;
    described.description = L"K1:1";
    const Case cases[] = {
        {"plain code", ErrorDetails{}, L"-2146696939||", L"Error: " + LoadMessage(12109)},
        {"with its detail", described, L"-2146696939||K1:1", L"Error: " + LoadMessage(12109) + L"\r\nK1:1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The same form runs both cases, so the previous case's mrCancel has to be cleared first.
        form->SetModalResult(mrNone);
        // The failed call's HRESULT appears in Result as a signed decimal, followed by "||" and
        // the error description, which stays empty for a plain code.
        fake->Fail(L"GetDXStatus", static_cast<HRESULT>(0x800C0115u), c.Details);
        form->StatusTimerTimer(nullptr);
        EXPECT_EQ(form->ModalResult(), mrCancel);
        EXPECT_EQ(form->Result, c.Result);
        // ChangeDateResultText renders the stored code as "Error: " plus message 12109, adding CR
        // LF and the detail only when there is one.
        EXPECT_EQ(ChangeDateResultText(form->Result), c.Shown);
    }
}

TEST_F(SchedulerAssistant, TheAgentsAnswerIsSentAsAClickWouldSendIt)
{
    Tick(0, Question());
    // Value 4 belongs to the question's second answer, and SetMercResponse is passed the value
    // itself, not a position.
    form->SetMercResponse(4);
    EXPECT_EQ(ArgumentInt(fake->LastCall(L"SetDXResponse").Arguments[0]), 5);
    EXPECT_EQ(ArgumentInt(fake->LastCall(L"SetDXResponse").Arguments[1]), 4);
    EXPECT_EQ(form->AnswerCount(), 0);
    // Clearing LastRequest is what lets the same request text be shown again on a later tick.
    EXPECT_TRUE(form->LastRequest.empty());
}

TEST_F(SchedulerAssistant, StacksItsPartsAndCutsTheWarningBoxAtHalfTheScreen)
{
    String warnings = L"<WarningStack>";
    for (int i = 0; i < 12; ++i)
    {
        warnings += L"<Message Level=\"1\">w</Message>";
    }
    warnings += L"</WarningStack>";
    form->Load(Question(L"<Message>m</Message>",
                        L"<ResponseMsg Value=\"1\">A</ResponseMsg><ResponseMsg Value=\"2\">B</ResponseMsg>",
                        warnings));
    form->DoResizeForm();
    // Dividing by 4 before doubling rounds the cap down to an even number, for example a screen
    // height of 1001 gives 500.
    const int half = (Screen->Height() / 4) * 2;
    // Without this, the warning stack would fit and the cap would not be exercised.
    ASSERT_LT(half, 2 + 12 * 45); // twelve warnings of 4 lines of 10 pixels and a gap of 5
    EXPECT_EQ(form->WarningScrollBox->Height(), half);
    // Warning memos are 40 tall with a 5-pixel gap from a start of 2, so the second sits at 2 + 45
    // = 47.
    EXPECT_EQ(form->Warnings[1].Memo->Top(), 47);
    EXPECT_EQ(form->Warnings[1].Memo->Height(), 40);
    // The request memo sits 10 below the capped warning box, which starts at 24.
    EXPECT_EQ(form->RequestMemo->Top(), 24 + half + 10);
    EXPECT_EQ(form->RequestMemo->Height(), 40);
    // The response box starts 10 below the 40-pixel request memo, and the icon is aligned with the
    // memo's top.
    EXPECT_EQ(form->MainIcon->Top(), form->RequestMemo->Top());
    EXPECT_EQ(form->ResponseScrollBox->Top(), form->RequestMemo->Top() + 50);
    EXPECT_EQ(form->ResponseScrollBox->Height(), 60); // the second label's bottom
    EXPECT_FALSE(form->NavigationBtn->Visible());
    // With the link button hidden, the form ends 50 below the response box.
    EXPECT_EQ(form->Height(), form->ResponseScrollBox->Top() + 60 + 50);
    EXPECT_TRUE(form->RequestMemo->Font().Style.Contains(fsBold));

    form->Clear();
    form->Load(
        Question(L"<Message>m</Message>", L"<ResponseMsg Value=\"1\">A</ResponseMsg>",
                 L"<Navigations><Navigation WindowID=\"KDB\">v<Param>K</Param><Param>1</Param></Navigation>"
                 L"</Navigations>"));
    form->DoResizeForm();
    // Without warnings the request memo starts at 34, and it is not bold as it was when warnings
    // were present.
    EXPECT_EQ(form->RequestMemo->Top(), 34);
    EXPECT_FALSE(form->RequestMemo->Font().Style.Contains(fsBold));
    ASSERT_TRUE(form->NavigationBtn->Visible());
    // When links exist, their button sits 10 below the response box, and the form's bottom margin
    // of 50 is measured from the button instead.
    EXPECT_EQ(form->NavigationBtn->Top(),
              form->ResponseScrollBox->Top() + form->ResponseScrollBox->Height() + 10);
    EXPECT_EQ(form->Height(), form->NavigationBtn->Top() + form->NavigationBtn->Height() + 50);

    // The menu button drops the links as soon as it is pressed.
    form->NavigationBtn->Click();
    // Closing the menu keeps it from staying open into the next test.
    EXPECT_TRUE(form->NavigationPopupMenu->IsShowing());
    EXPECT_EQ(form->NavigationPopupMenu->PopupComponent, form->NavigationBtn);
    form->NavigationPopupMenu->CloseMenu();
}

TEST_F(SchedulerAssistant, LinksCheckTheirWindowAndParametersAndLeaveTheDisplaySettingsAlone)
{
    // Each click reloads a question holding exactly one link and activates its single menu item,
    // so any exception reaches ErrorText.
    const auto click = [this](const String& prmLink)
    {
        form->Clear();
        form->Load(L"<DXQuestion><Message>m</Message><Response/><Navigations>" + prmLink +
                   L"</Navigations></DXQuestion>");
        EXPECT_EQ(form->NavigationPopupMenu->Items()->Count(), 1);
        form->HandleNavigationClick(form->NavigationPopupMenu->Items()->Items(0));
    };
    // A PLB link with "x" as its third parameter is refused with message 12062.
    EXPECT_EQ(ErrorText(
                  [&]
                  {
                      click(L"<Navigation WindowID=\"PLB\">p<Param>C</Param><Param>1</Param><Param>x</Param>"
                            L"</Navigation>");
                  }),
              LoadMessage(12062));
    // A lowercase window ID with one parameter is refused with message 12063.
    EXPECT_EQ(ErrorText([&] { click(L"<Navigation WindowID=\"plb\">p<Param>a</Param></Navigation>"); }),
              LoadMessage(12063));

    // The leveling board the link opens loads an empty board.
    fake->Answer(L"GetPDDate", {{L"prmCurrentDateP", ::Variant(L"2026/12/15")}});
    fake->Answer(L"GeneratePLB",
                 {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n<PLBData TimeStamp=\"2026/12/15 "
                                               L"08:00:00\">\r\n</PLBData>\r\n")}});
    // The settings are captured so the test can show that opening the board leaves the date and
    // time formats as they were.
    const TFormatSettings before = FormatSettings();
    const int boards = mainWindow->OpenBoardCount;
    click(L"<Navigation WindowID=\"PLB\">p<Param>CELL1</Param><Param>1</Param><Param>2026/12/24 "
          L"10:00:00</Param>"
          L"<Param>7</Param></Navigation>");
    // A valid link with four parameters opens exactly one more board.
    EXPECT_EQ(mainWindow->OpenBoardCount, boards + 1);
    EXPECT_EQ(FormatSettings().ShortDateFormat, before.ShortDateFormat);
    EXPECT_EQ(FormatSettings().DateSeparator, before.DateSeparator);
    EXPECT_EQ(FormatSettings().LongTimeFormat, before.LongTimeFormat);
}

TEST_F(SchedulerAssistant, AQuestionThatCannotBeShownEndsTheLoopWithCancelAndFreesTheWindows)
{
    // A second visible form shows whether the modal loop disables other windows and then
    // re-enables them.
    std::unique_ptr<TForm> other(Forms::Create<TForm>(nullptr));
    other->Show();
    fake->Answer(L"GetDXStatus", {{L"prmDXStatus", ::Variant(int32_t(0))}});
    const String bad =
        Question(L"<Message>A \u00B6\u00B6 and \u00B6\u00B6<MessageArg>1</MessageArg></Message>");
    fake->Answer(L"GetDXRequest", {{L"prmRequestP", ::Variant(bad.c_str())}});
    bool otherDisabledMeanwhile = false;
    // GetDXResult is answered without output values, since the loop ends before any result
    // matters.
    fake->Answer(L"GetDXResult", {});
    // Wrapping the handler records whether the other form was disabled while the loop was running,
    // then polls as usual.
    form->StatusTimer->OnTimer = [&](TObject* prmSender)
    {
        otherDisabledMeanwhile = !other->Enabled();
        form->StatusTimerTimer(prmSender);
    };
    // The bad question throws while loading, and Execute turns that into mrCancel instead of
    // letting it escape.
    EXPECT_EQ(form->Execute(5, Point(100, 600)), mrCancel);
    EXPECT_TRUE(otherDisabledMeanwhile);
    EXPECT_TRUE(other->Enabled());
    EXPECT_TRUE(mainWindow->Enabled());
    // The exception's message becomes the Result, and the timer is stopped so the loop does not
    // poll again.
    EXPECT_EQ(form->Result, L"Argument Count Invalid");
    EXPECT_FALSE(form->StatusTimer->Enabled());
    EXPECT_FALSE(form->Visible());
}
