/*
 * Turns the server's XML questions into TKVQuestion values and shows them in a balloon-shaped,
 * stay-on-top form that runs its own modal loop. Execute stores the handle, starts StatusTimer and
 * waits in HackedShowModal. Each tick, Poll asks the server for a status and a request. A new
 * request is cleared, loaded into controls by Load, laid out by DoResizeForm and shown. An answer
 * click sends its value through SetResponse, hides the form and polls again. When the server
 * reports a result, or any poll fails, the result is kept in Result and a modal result ends the
 * loop. Controls removed by Clear are only hidden and parked in retired_, and the next tick frees
 * them through FreeRetired.
 */
#include "boards/KVSchedAssis_FRM.h"

#include "boards/KVSchedAssisPictures.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVClient_TLB.h"
#include "framework/KVDocReader.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVResources_UNT.h"
#include "framework/KVTraceScope.h"
#include "msxml/DOMDocument.h"
#include "vcl/controls/DragTypes.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TScreen.h"
#include "vcl/graphics/PictureResources.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/SysExceptions.h"

#include "com/Bstr.h"
#include "com/Variant.h"

#include <algorithm>
#include <cwctype>
#include <sstream>

namespace
{
const String ClassPrefix = L"TKVSchedulerAssistantForm.";
// Caption put on the clicked answer button so that GetAnswer can tell which of answerButtons_ was
// pressed.
const String SelectedMarker = L"selectedbtn";

// Returns nullopt both for a missing attribute and for text that is not an integer, so each caller
// picks its own default (Level 0, MsgID -1).
std::optional<int> IntegerAttribute(const MSXML::DOMNode& Node, const String& Name)
{
    const std::optional<String> text = Node.getAttribute(Name);
    int value = 0;
    if (!text || !TryStrToInt(*text, value))
    {
        return std::nullopt;
    }
    return value;
}

// Searches only direct children and returns a null node when none has the name.
MSXML::DOMNode FirstChildNamed(const MSXML::DOMNode& Node, const String& Name)
{
    for (MSXML::DOMNode child = Node.firstChild(); child; child = child.nextSibling())
    {
        if (child.nodeName() == Name)
        {
            return child;
        }
    }
    return MSXML::DOMNode();
}

String ArgumentOf(const MSXML::DOMNode& Arg)
{
    const std::optional<String> type = Arg.getAttribute(L"Type");
    // Duration arguments are parsed with '.' as the decimal separator whatever the user's
    // settings, then turned into days, the TDateTime unit. For example, "90" minutes becomes
    // 90/60/24 = 0.0625 and "3" hours becomes 0.125. Any other type is returned as its raw text.
    if (type && (*type == L"DURATION-MINUTE" || *type == L"DURATION-HOUR"))
    {
        TFormatSettings point = FormatSettings();
        point.DecimalSeparator = L'.';
        point.ThousandSeparator = L',';
        const double value = StrToFloat(Arg.text(), point);
        String text;
        FormatDuration(2, text, *type == L"DURATION-MINUTE" ? value / 60 / 24 : value / 24);
        return text;
    }
    return Arg.text();
}

String GetSummary(const MSXML::DOMNode& Node)
{
    const MSXML::DOMNode summary = FirstChildNamed(Node, L"Summary");
    // Empty when the node has no Summary child. The summary's arguments are SummaryArg elements,
    // not MessageArg elements.
    return summary ? FormatXMLNode(summary, L"SummaryArg") : String();
}

int GetLevel(const MSXML::DOMNode& Node)
{
    return IntegerAttribute(Node, L"Level").value_or(0);
}

TDateTime GetWarningDate(const MSXML::DOMNode& Node)
{
    const std::optional<String> date = Node.getAttribute(L"Date");
    // A warning without a Date attribute is dated today.
    return date ? StrToServerDate(*date) : Date();
}

String GetIconStem(const MSXML::DOMNode& Node)
{
    const MSXML::DOMNode icon = FirstChildNamed(Node, L"Icon");
    const String stem = icon ? icon.text() : String();
    // A stem is used only when IsPlainIconStem accepts it, so it always ends up as a single file
    // name inside the Icons folder, never a path.
    return IsPlainIconStem(stem) ? stem : String();
}

// Loads an icon of the program's icon folder; false when there is none that loads.
bool LoadIcon(const String& Stem, TBitmap& Picture)
{
    if (Stem.empty())
    {
        return false;
    }
    try
    {
        // A file that does not load raises Exception, which turns into false. Transparent is set
        // only on success.
        Picture.LoadFromFile(ProgramFolder() + L"Icons/" + Stem + L".BMP");
        Picture.Transparent = true;
        return true;
    }
    catch (const Exception&)
    {
        return false;
    }
}

// The fonts of the screen. The lines are counted by wrapping the words at the memo's width, as
// the memo will once it is laid out: a hidden window has no text layout yet.
class TScreenMetrics : public TKVAssistantMetrics
{
public:
    int LineHeight(const TMemo& Memo) const override
    {
        TBitmap measure(1, 1);
        measure.Canvas().Font.Assign(Memo.Font());
        // Measured on a 1x1 bitmap canvas with the memo's font, so a window without a layout still
        // gets a height.
        return measure.Canvas().TextHeight(L"W");
    }
    int LineCount(const TMemo& Memo) const override
    {
        TBitmap measure(1, 1);
        TCanvas& canvas = measure.Canvas();
        canvas.Font.Assign(Memo.Font());
        // Wrap width is 8 pixels less than the memo, and at least 1 so that even a tiny memo wraps
        // after every word.
        const int width = std::max(1, Memo.Width() - 8);
        const TStringList& lines = const_cast<TMemo&>(Memo).Lines();
        int count = 0;
        for (int i = 0; i < lines.Count(); ++i)
        {
            int used = 0;
            int rows = 1;
            // Words are split on whitespace. A blank line still counts as one row.
            std::wistringstream words(lines[i]);
            for (String word; words >> word;)
            {
                const int w = canvas.TextWidth(used == 0 ? word : L" " + word);
                // A word that does not fit opens a new row that starts with the word's own width.
                // For example, with width 100, words of 40 and " word" of 45 give 85 on one row,
                // and a next piece of 30 would make 115, so it starts row two at its plain width.
                if (used > 0 && used + w > width)
                {
                    ++rows;
                    used = canvas.TextWidth(word);
                }
                else
                {
                    used += w;
                }
            }
            count += rows;
        }
        // At least one line, so an empty memo still gets one line of height in DoResizeForm.
        return std::max(count, 1);
    }
};

// The balloon's face: the info-tip colour inside a 2-pixel outline with the pointer at the bottom.
class TKVBalloonPanel : public TPanel
{
public:
    explicit TKVBalloonPanel(TComponent* prmOwner) : TPanel(prmOwner)
    {
        SetBevelInner(bvNone);
        SetBevelOuter(bvNone);
        SetColor(clInfoBk);
    }

protected:
    void Paint(TCanvas& prmCanvas) override
    {
        const int w = Width();
        const int h = Height();
        // a is a third of the width less 20, for example 81 for the default 265. The body ends 41
        // pixels above the bottom, and the pointer runs from x = w - 2a - 1 (102) down to a + 3
        // (84) at the bottom and back to a + 1 (82). This is the region FormCreate cuts, inset by
        // one pixel for the 2-pixel pen.
        const int a = (w - 20) / 3;
        ClearPicture(prmCanvas, w, h, clInfoBk);
        prmCanvas.Pen.Width = 2;
        prmCanvas.Polyline({Point(1, 1), Point(w - 1, 1), Point(w - 1, h - 41), Point(w - 2 * a - 1, h - 41),
                            Point(a + 3, h - 1), Point(a + 1, h - 41), Point(1, h - 41), Point(1, 1)});
        prmCanvas.Pen.Width = 1;
    }
};
} // namespace

bool IsPlainIconStem(const String& Stem)
{
    // Accepts only ASCII letters, digits, '_' and '-', and rejects empty text. For example,
    // "Error" passes but "../Error" and "Error.BMP" fail.
    return !Stem.empty() && std::all_of(Stem.begin(), Stem.end(),
                                        [](wchar_t c)
                                        {
                                            return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                                                   (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
                                        });
}

// The text comes from the MsgID message when MsgID is an integer, and otherwise from the element's
// own text children. Arguments are collected from ArgName children in document order and fill the
// placeholders from left to right.
String FormatXMLNode(const MSXML::DOMNode& Node, const String& ArgName)
{
    const TKVTraceScope trace(ClassPrefix + L"FormatXMLNode");
    const int id = IntegerAttribute(Node, L"MsgID").value_or(-1);
    // An element of an id without any child still shows the id's message.
    String text = id != -1 ? LoadMessage(id) : String();
    bool fromCode = false;
    std::vector<String> arguments;
    for (MSXML::DOMNode child = Node.firstChild(); child; child = child.nextSibling())
    {
        // Without a MsgID, each text child replaces the text, so the last one wins. The exception
        // is a text of a code, the separator and a detail, which is rewritten through
        // GetServerErrorMessage and then locks the text against later text children.
        if (id == -1 && child.nodeType() == MSXML::NODE_TEXT && !fromCode)
        {
            text = child.text();
            const size_t separator = text.find(MessageArgumentSeparator);
            int code = 0;
            if (separator != String::npos && TryStrToInt(text.substr(0, separator), code))
            {
                const String detail = text.substr(separator + MessageArgumentSeparator.size());
                GetServerErrorMessage(code, detail, text);
                fromCode = true;
            }
        }
        if (child.nodeName() == ArgName)
        {
            arguments.push_back(ArgumentOf(child));
        }
    }
    size_t next = 0;
    // The search resumes after each inserted argument, so placeholder text inside an argument is
    // never replaced again. Extra arguments are ignored, and with no arguments the placeholders
    // stay. With two arguments and three placeholders, the check after the second replacement
    // finds the third and throws.
    for (size_t at = text.find(MessagePlaceholder); at != String::npos && next < arguments.size();
         at = text.find(MessagePlaceholder, at))
    {
        text.replace(at, MessagePlaceholder.size(), arguments[next]);
        at += arguments[next].size();
        ++next;
        if (next == arguments.size() && text.find(MessagePlaceholder, at) != String::npos)
        {
            throw Exception(L"Argument Count Invalid");
        }
    }
    return text;
}

// The caption is the label followed by at most the first two parameters joined by "/". For
// example, Label "Open" with Params {"K1", "3", "x"} gives "Open (K1/3)", and no parameters give
// "Open ()".
String NavigationCaption(const TKVNavigationInfos& Link)
{
    String joined;
    for (size_t i = 0; i < Link.Params.size() && i < 2; ++i)
    {
        joined += (i == 0 ? L"" : L"/") + Link.Params[i];
    }
    return Link.Label + L" (" + joined + L")";
}

namespace
{
bool SameLink(const TKVNavigationInfos& prmEarlier, const TKVNavigationInfos& prmLater)
{
    // Two links match when they have the same window, the same parameter count and all parameters
    // but the last equal. For example, {"A", "1", "d", "5"} and {"A", "1", "d", "7"} match. Links
    // without parameters match on the window alone.
    if (prmEarlier.WindowID != prmLater.WindowID || prmEarlier.Params.size() != prmLater.Params.size())
    {
        return false;
    }
    return prmEarlier.Params.empty() ||
           std::equal(prmEarlier.Params.begin(), prmEarlier.Params.end() - 1, prmLater.Params.begin());
}

TKVNavigationInfos ReadNavigation(const MSXML::DOMNode& Node)
{
    TKVNavigationInfos link;
    // The label starts as message 12059. Text children overwrite it only when MsgID is missing,
    // empty or not an integer. A valid MsgID replaces it on the first child, so a Navigation with
    // no children keeps the starting label.
    link.Label = LoadMessage(12059);
    link.WindowID = Node.getAttribute(L"WindowID").value_or(String());
    const std::optional<String> msgId = Node.getAttribute(L"MsgID");
    int id = -1;
    if (msgId && !msgId->empty() && !TryStrToInt(*msgId, id))
    {
        id = -1;
    }
    for (MSXML::DOMNode child = Node.firstChild(); child; child = child.nextSibling())
    {
        if (id == -1 && child.nodeType() == MSXML::NODE_TEXT)
        {
            link.Label = child.text();
        }
        if (id != -1)
        {
            link.Label = LoadMessage(id);
        }
        // Param elements are kept in document order; HandleNavigationClick reads them by index.
        if (child.nodeType() == MSXML::NODE_ELEMENT && child.nodeName() == L"Param")
        {
            link.Params.push_back(child.text());
        }
    }
    link.Date = GetWarningDate(Node);
    return link;
}
} // namespace

TKVQuestion ReadQuestion(const String& Text)
{
    MSXML::DOMDocument document;
    LoadDocumentText(document, Text);
    TKVQuestion question;
    // Warnings are optional. The stable sort orders them by ascending Level and keeps document
    // order within a level.
    if (const MSXML::DOMNode stack = document.selectSingleNode(L"/DXQuestion/WarningStack"))
    {
        for (MSXML::DOMNode child = stack.firstChild(); child; child = child.nextSibling())
        {
            if (child.nodeName() != L"Message")
            {
                continue;
            }
            TKVWarningInfos warning;
            warning.Text = FormatXMLNode(child, L"MessageArg");
            warning.Summary = GetSummary(child);
            warning.IconStem = GetIconStem(child);
            warning.Level = GetLevel(child);
            warning.Date = GetWarningDate(child);
            question.Warnings.push_back(std::move(warning));
        }
        std::stable_sort(question.Warnings.begin(), question.Warnings.end(),
                         [](const TKVWarningInfos& a, const TKVWarningInfos& b)
                         { return a.Level < b.Level; });
    }
    const MSXML::DOMNode message = document.selectSingleNode(L"/DXQuestion/Message");
    // A question without Message or Response throws, so the caller never sees a question that
    // cannot be answered.
    if (!message)
    {
        throw Exception(LoadMessage(12060));
    }
    question.MessageText = FormatXMLNode(message, L"MessageArg");
    question.SummaryText = GetSummary(message);
    question.IconStem = GetIconStem(message);
    const MSXML::DOMNode response = document.selectSingleNode(L"/DXQuestion/Response");
    if (!response)
    {
        throw Exception(LoadMessage(12061));
    }
    int position = 0;
    // Position counts every child node of Response, including text and other elements, so
    // positions can skip numbers. AddAnswer places each row at that position.
    for (MSXML::DOMNode child = response.firstChild(); child; child = child.nextSibling(), ++position)
    {
        if (child.nodeName() != L"ResponseMsg")
        {
            continue;
        }
        TKVResponseInfos answer;
        answer.Position = position;
        answer.Label = FormatXMLNode(child, L"ResponseArg");
        // A missing Value leaves the answer's default, while a Value that is not an integer
        // throws.
        if (child.getAttribute(L"Value"))
        {
            const std::optional<int> value = IntegerAttribute(child, L"Value");
            if (!value)
            {
                throw Exception(L"Response value must be an integer");
            }
            answer.Value = *value;
        }
        question.Responses.push_back(std::move(answer));
    }
    if (const MSXML::DOMNode links = document.selectSingleNode(L"/DXQuestion/Navigations"))
    {
        for (MSXML::DOMNode child = links.firstChild(); child; child = child.nextSibling())
        {
            if (child.nodeName() != L"Navigation")
            {
                continue;
            }
            TKVNavigationInfos link = ReadNavigation(child);
            // A link that SameLink matches with one kept earlier is dropped, so the first of each
            // group stays.
            const bool repeated = std::any_of(question.Navigations.begin(), question.Navigations.end(),
                                              [&link](const TKVNavigationInfos& prmEarlier)
                                              { return SameLink(prmEarlier, link); });
            if (!repeated)
            {
                question.Navigations.push_back(std::move(link));
            }
        }
    }
    return question;
}

// Sets the default size, the info-tip colours and the control layout. Child controls that belong
// to a question are created later by Load; the ones built here stay for the form's lifetime.
TKVSchedulerAssistantForm::TKVSchedulerAssistantForm(TComponent* AOwner)
    : TKVBaseForm(AOwner), metrics_(std::make_unique<TScreenMetrics>())
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetClientWidth(265);
    SetClientHeight(458);
    SetColor(clInfoBk);
    TFont font;
    font.Name = L"MS Sans Serif";
    font.Size = 8;
    font.Color = clBlack;
    SetFont(font);

    balloon_ = new TKVBalloonPanel(this);
    balloon_->SetParent(this);
    balloon_->SetBounds(0, 0, 265, 458);

    NavigationPopupMenu = new TPopupMenu(this);
    NavigationPopupMenu->SetName(L"NavigationPopupMenu");
    NavigationPopupMenu->SetOwnerDraw(true);
    SetPopupMenu(NavigationPopupMenu);

    WarningScrollBox = new TScrollBox(this);
    WarningScrollBox->SetName(L"WarningScrollBox");
    WarningScrollBox->SetParent(this);
    WarningScrollBox->SetBounds(16, 24, 233, 49);
    WarningScrollBox->SetColor(0xE1FFFF);
    WarningScrollBox->SetVisible(false);
    WarningScrollBox->SetPopupMenu(NavigationPopupMenu);

    MainIcon = new TImage(this);
    MainIcon->SetName(L"MainIcon");
    MainIcon->SetParent(this);
    MainIcon->SetBounds(17, 88, 25, 25);
    MainIcon->Transparent = true;
    MainIcon->SetVisible(false);

    RequestMemo = new TMemo(this);
    RequestMemo->SetName(L"RequestMemo");
    RequestMemo->SetParent(this);
    RequestMemo->SetBounds(44, 88, 209, 105);
    RequestMemo->SetReadOnly(true);
    RequestMemo->SetWordWrap(true);
    RequestMemo->SetColor(clInfoBk);
    RequestMemo->SetCursor(crHandPoint);
    RequestMemo->SetPopupMenu(NavigationPopupMenu);
    TFont bold = Font();
    bold.Style.Include(fsBold);
    RequestMemo->SetFont(bold);

    ResponseScrollBox = new TScrollBox(this);
    ResponseScrollBox->SetName(L"ResponseScrollBox");
    ResponseScrollBox->SetParent(this);
    ResponseScrollBox->SetBounds(29, 208, 226, 121);
    ResponseScrollBox->SetColor(clInfoBk);
    ResponseScrollBox->SetPopupMenu(NavigationPopupMenu);

    HiddenBtn = new TBitBtn(this);
    HiddenBtn->SetName(L"HiddenBtn");
    HiddenBtn->SetParent(this);
    HiddenBtn->SetVisible(false);
    // Must precede LoadFromResourceName, because the glyph strip comes from the registered
    // drawing. HiddenBtn stays invisible and only holds the three-state glyph that AddAnswer
    // copies.
    RegisterAssistantPictures();
    HiddenBtn->Glyph().LoadFromResourceName(L"ASSISTANT_ANSWER");
    HiddenBtn->SetNumGlyphs(3);
    HiddenBtn->GlyphChanged();

    NavigationBtn = new TRzMenuButton(this);
    NavigationBtn->SetName(L"NavigationBtn");
    NavigationBtn->SetParent(this);
    NavigationBtn->SetCaption(L"Navigation");
    NavigationBtn->SetBounds(29, 340, 90, 22);
    NavigationBtn->DropDownMenu = NavigationPopupMenu;
    NavigationBtn->SetVisible(false);

    StatusTimer = new TTimer(this);
    StatusTimer->SetInterval(600);
    StatusTimer->SetEnabled(false);
    StatusTimer->OnTimer = Handler(this, &TKVSchedulerAssistantForm::StatusTimerTimer);
    OnCreate = Handler(this, &TKVSchedulerAssistantForm::FormCreate);
    // Resized reshapes the window only once shaped_ is true, which is set here after balloon_ and
    // every other control exists.
    shaped_ = true;
}

TKVSchedulerAssistantForm::~TKVSchedulerAssistantForm()
{
    // The answer controls were created without an owner, so they are moved into retired_ and
    // released with it.
    FormDestroy(this);
    // The answers of the last question have no owner: they go with the retired controls.
    for (TBitBtn* button : answerButtons_)
    {
        retired_.emplace_back(button);
    }
    for (TLabel* label : answerLabels_)
    {
        retired_.emplace_back(label);
    }
    answerButtons_.clear();
    answerLabels_.clear();
}

void TKVSchedulerAssistantForm::SetMetrics(std::unique_ptr<TKVAssistantMetrics> Metrics)
{
    metrics_ = std::move(Metrics);
}

void TKVSchedulerAssistantForm::FormCreate(TObject*)
{
    // Cuts the window to the balloon outline with the same a = (w - 20) / 3 as
    // TKVBalloonPanel::Paint. The bottom 40 pixels hold only the pointer. Resized repeats this on
    // every size change.
    const int w = Width();
    const int h = Height();
    const int a = (w - 20) / 3;
    SetWindowRegion({Point(0, 0), Point(w, 0), Point(w, h - 40), Point(w - 2 * a, h - 40), Point(a + 3, h),
                     Point(a, h - 40), Point(0, h - 40)});
    balloon_->SetBounds(0, 0, w, h);
    // Reads WarningTimeFence from persistent settings, with 4 when nothing is stored.
    WarningTimeFence = ReadPersistent(L"WarningTimeFence", System::Variant(4)).AsInteger();
    RequestMemo->OnClick = Handler(this, &TKVSchedulerAssistantForm::HandleWarningClick);
}

void TKVSchedulerAssistantForm::Resized()
{
    TKVBaseForm::Resized();
    if (shaped_)
    {
        FormCreate(this);
    }
}

void TKVSchedulerAssistantForm::FormDestroy(TObject*)
{
    Navigations.clear();
    Warnings.clear();
}

// Runs a whole question exchange for the server's Handle and returns the modal result set by Poll
// or StatusTimerTimer. The top is placed so the form's bottom lies 60 pixels below APoint.Y, never
// above the screen. For example, height 458 and Y 500 give top 102.
TModalResult TKVSchedulerAssistantForm::Execute(int AHandle, TPoint APoint)
{
    const TKVTraceScope trace(ClassPrefix + L"Execute");
    if (Screen != nullptr)
    {
        Screen->SetCursor(crHourGlass);
    }
    Handle = AHandle;
    // The timer starts before the loop, so the first poll runs inside the modal loop.
    StatusTimer->SetEnabled(true);
    SetLeft(APoint.X);
    SetTop(std::max(0, APoint.Y - Height() + 60));
    HackedShowModal();
    if (Screen != nullptr)
    {
        Screen->SetCursor(crDefault);
    }
    return ModalResult();
}

void TKVSchedulerAssistantForm::HackedShowModal()
{
    const TKVTraceScope trace(ClassPrefix + L"HackedShowModal");
    CancelDrag();
    TForm* active = Screen != nullptr ? Screen->ActiveForm() : nullptr;
    const TTaskWindowList disabled = Application->DisableTaskWindows(this);
    // Modal, so that whenever the question shows the balloon is the window that waits for the
    // user (a test tool's next commands reach it); not the window system's modality, which would
    // hold back the boards its links open.
    SetModal(true);
    SetModalResult(mrNone);
    // Hidden until a question comes; the other windows wait meanwhile.
    try
    {
        // Pumps messages until something sets a modal result. Application termination forces
        // mrCancel so the loop cannot outlive the program.
        while (ModalResult() == mrNone)
        {
            Application->HandleMessage();
            if (Application->Terminated())
            {
                SetModalResult(mrCancel);
            }
        }
    }
    catch (...)
    {
        // An exception undoes the same state as the normal exit (timer, visibility, modality,
        // disabled windows) before it propagates.
        StatusTimer->SetEnabled(false);
        Hide();
        SetModal(false);
        Application->EnableTaskWindows(disabled);
        throw;
    }
    WriteTrace(ClassPrefix + L"HackedShowModal.LoopEnded");
    StatusTimer->SetEnabled(false);
    Hide();
    SetModal(false);
    Application->EnableTaskWindows(disabled);
    // Gives activation back to the form that was active before, but only while this form still
    // holds it.
    if (active != nullptr && active != this && (Screen == nullptr || Screen->ActiveForm() == this))
    {
        active->BringToFront();
    }
}

void TKVSchedulerAssistantForm::StatusTimerTimer(TObject*)
{
    // The timer stays off while polling, so no second tick starts during the server calls. Poll
    // turns it back on when it wants another tick.
    StatusTimer->SetEnabled(false);
    // Controls retired by the previous Clear are freed here, outside the click handlers they may
    // have come from.
    FreeRetired();
    // Every failure ends the loop: polling has stopped and the other windows wait on this one.
    String failure;
    try
    {
        Poll();
        return;
    }
    catch (const EOleSysError& error)
    {
        // A refused poll reads as the server's own failed results do, its code and detail, so that
        // the caller shows it in the client's words; a server that is gone keeps its own text.
        failure = Ostrel_TLB::TCOMIOstrelManager::IsServerGone(error.ErrorCode)
                      ? error.Message()
                      : IntToStr(error.ErrorCode) + MessageArgumentSeparator + ServerErrorDetail(error);
    }
    catch (const Exception& error)
    {
        failure = error.Message();
    }
    catch (const std::exception& error)
    {
        failure = Utf8ToString(error.what());
    }
    WriteTrace(ClassPrefix + L"StatusTimerTimer failed: " + failure);
    // A non-empty Result together with mrCancel is how Execute's caller learns of the failure.
    Result = failure;
    Clear();
    LastRequest.clear();
    SetModalResult(mrCancel);
}

void TKVSchedulerAssistantForm::Poll()
{
    const Ostrel_TLB::TCOMIOstrelManager server =
        KVClientForm != nullptr ? KVClientForm->Server : Ostrel_TLB::TCOMIOstrelManager();
    WriteTrace(L"Begin " + ClassPrefix + L"GetDXStatus " + IntToStr(Handle));
    const int status = server.GetDXStatus(Handle);
    WriteTrace(L"End   " + ClassPrefix + L"GetDXStatus " + IntToStr(status));
    WriteTrace(L"Begin " + ClassPrefix + L"GetDXRequest " + IntToStr(Handle));
    const String request = server.GetDXRequest(Handle);
    WriteTrace(L"End   " + ClassPrefix + L"GetDXRequest " + request);
    // Comparing with LastRequest keeps the same question from being rebuilt every 600 ms. An
    // unchanged request at status 0 just re-arms the timer.
    if (status == 0 && request != LastRequest)
    {
        Clear();
        LastRequest = request;
        WriteTrace(ClassPrefix + L"XML Received from DX\r\n" + request);
        Load(request);
        DoResizeForm();
        if (Screen != nullptr)
        {
            Screen->SetCursor(crDefault);
        }
        Show();
        StatusTimer->SetEnabled(true);
    }
    else if (status == 2)
    {
        WriteTrace(L"Begin " + ClassPrefix + L"GetDXResult " + IntToStr(Handle));
        Result = server.GetDXResult(Handle);
        WriteTrace(L"End   " + ClassPrefix + L"GetDXResult " + Result);
        Clear();
        LastRequest.clear();
        // An empty result ends the loop with mrOk, and any other text ends it with mrCancel.
        SetModalResult(Result.empty() ? mrOk : mrCancel);
    }
    else
    {
        StatusTimer->SetEnabled(true);
    }
}

void TKVSchedulerAssistantForm::Load(const String& Text)
{
    const TKVTraceScope trace(ClassPrefix + L"Load");
    // Throws before any control is touched when the XML lacks its Message or Response.
    TKVQuestion question = ReadQuestion(Text);
    for (TKVWarningInfos& warning : question.Warnings)
    {
        AddWarning(std::move(warning));
    }
    if (!Warnings.empty())
    {
        WarningScrollBox->SetVisible(true);
    }
    MessageText = question.MessageText;
    SummaryText = question.SummaryText;
    // The memo shows the summary when there is one, and clicking it toggles to the full text.
    RequestMemo->Lines().SetText(!SummaryText.empty() ? SummaryText : MessageText);
    RequestMemo->LinesChanged();
    if (LoadIcon(question.IconStem, MainIcon->Picture()))
    {
        MainIcon->PictureChanged();
        MainIcon->SetVisible(true);
    }
    TFont font = RequestMemo->Font();
    // The request text is bold only when warnings are shown above it.
    if (WarningScrollBox->Visible())
    {
        font.Style.Include(fsBold);
    }
    else
    {
        font.Style.Exclude(fsBold);
    }
    RequestMemo->SetFont(font);
    // Reset to a small height so that AddAnswer can grow it to the last answer row.
    ResponseScrollBox->SetHeight(10);
    for (const TKVResponseInfos& response : question.Responses)
    {
        AddAnswer(response);
    }
    for (const TKVNavigationInfos& link : question.Navigations)
    {
        AddNavigation(link);
    }
    NavigationBtn->SetVisible(!Navigations.empty());
}

void TKVSchedulerAssistantForm::AddWarning(TKVWarningInfos Warning)
{
    // Created without an owner and parented to the scroll box. Clear later parks it in retired_.
    // An icon that does not load is hidden but still laid out, so the memos keep their column.
    auto* icon = new TImage(nullptr);
    icon->SetParent(WarningScrollBox);
    icon->Transparent = true;
    if (LoadIcon(Warning.IconStem, icon->Picture()))
    {
        icon->PictureChanged();
    }
    else
    {
        icon->SetVisible(false);
    }
    auto* memo = new TMemo(nullptr);
    memo->SetParent(WarningScrollBox);
    memo->SetWordWrap(true);
    memo->SetReadOnly(true);
    memo->SetCursor(crHandPoint);
    memo->SetColor(RequestMemo->Color());
    memo->SetScrollBars(ssNone);
    // Shows the summary first when there is one; HandleWarningClick toggles it.
    memo->Lines().SetText(!Warning.Summary.empty() ? Warning.Summary : Warning.Text);
    memo->LinesChanged();
    memo->OnClick = Handler(this, &TKVSchedulerAssistantForm::HandleWarningClick);
    Warning.Icon = icon;
    Warning.Memo = memo;
    Warnings.push_back(std::move(Warning));
}

void TKVSchedulerAssistantForm::AddAnswer(const TKVResponseInfos& Response)
{
    // Each answer takes a 30-pixel row at its Position. Tag keeps the Value that GetAnswer
    // returns, and the caption starts empty because it serves as the selection mark.
    const int i = Response.Position;
    auto* button = new TBitBtn(nullptr);
    button->SetName(L"ActionBtn" + IntToStr(i));
    button->SetParent(ResponseScrollBox);
    button->Tag = Response.Value;
    button->Glyph().Assign(HiddenBtn->Glyph());
    button->SetNumGlyphs(HiddenBtn->NumGlyphs());
    button->GlyphChanged();
    button->SetCaption(String());
    button->SetCursor(crHandPoint);
    button->SetTabStop(false);
    button->SetBounds(0, i * 30, 16, 16);
    button->OnClick = Handler(this, &TKVSchedulerAssistantForm::HiddenBtnClick);
    auto* label = new TLabel(nullptr);
    label->SetParent(ResponseScrollBox);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetBounds(16, i * 30, 210, 30);
    label->SetCaption(Response.Label);
    answerButtons_.push_back(button);
    answerLabels_.push_back(label);
    // The scroll box grows to the bottom of the last label. For example, position 2 gives top 60
    // plus height 30, so 90.
    ResponseScrollBox->SetHeight(label->Top() + label->Height());
}

void TKVSchedulerAssistantForm::AddNavigation(const TKVNavigationInfos& Link)
{
    auto* item = new TMenuItem(NavigationPopupMenu);
    item->SetCaption(NavigationCaption(Link));
    // Tag is the index the link gets in Navigations, so menu item i always maps to Navigations[i].
    // Clear empties both together.
    item->Tag = static_cast<std::intptr_t>(Navigations.size());
    item->OnAdvancedDrawItem = Handler(this, &TKVSchedulerAssistantForm::NavAdvancedDrawItem);
    item->OnClick = Handler(this, &TKVSchedulerAssistantForm::HandleNavigationClick);
    NavigationPopupMenu->Items()->Add(item);
    Navigations.push_back(Link);
}

void TKVSchedulerAssistantForm::DoResizeForm()
{
    const TKVTraceScope trace(ClassPrefix + L"DoResizeForm");
    // Stacks warnings, request memo, answers and the navigation button from top to bottom, sizing
    // each memo to its wrapped lines plus one. For example, line height 13 and 2 lines give 39.
    const int lineHeight = metrics_->LineHeight(*RequestMemo);
    WarningScrollBox->SetHeight(0);
    if (!Warnings.empty())
    {
        int y = 2;
        for (const TKVWarningInfos& warning : Warnings)
        {
            warning.Icon->SetBounds(0, y, 24, 24);
            warning.Memo->SetBounds(27, y, 186, lineHeight * (metrics_->LineCount(*warning.Memo) + 1));
            y = warning.Memo->Top() + warning.Memo->Height() + 5;
        }
        const int screenHeight = Screen != nullptr ? Screen->Height() : 0;
        // The warning box is capped at half the screen height, for example 540 on a 1080-pixel
        // screen, and scrolls beyond that. Without a Screen the cap is 0.
        WarningScrollBox->SetHeight(std::min(y, (screenHeight / 4) * 2));
    }
    RequestMemo->SetTop(WarningScrollBox->Top() + WarningScrollBox->Height() + 10);
    RequestMemo->SetHeight((metrics_->LineCount(*RequestMemo) + 1) * lineHeight);
    MainIcon->SetTop(RequestMemo->Top());
    ResponseScrollBox->SetTop(RequestMemo->Top() + RequestMemo->Height() + 10);
    TControl* last = ResponseScrollBox;
    if (NavigationBtn->Visible())
    {
        NavigationBtn->SetTop(ResponseScrollBox->Top() + ResponseScrollBox->Height() + 10);
        last = NavigationBtn;
    }
    // The 50 pixels below the last control include the 40-pixel pointer area. The height change
    // reaches Resized, which reshapes the window.
    SetHeight(last->Top() + last->Height() + 50);
    balloon_->Invalidate();
}

void TKVSchedulerAssistantForm::HiddenBtnClick(TObject* Sender)
{
    if (auto* button = dynamic_cast<TBitBtn*>(Sender))
    {
        button->SetCaption(SelectedMarker);
    }
    // GetAnswer finds the button just marked and sends its Tag. Clear then retires this very
    // button, which is why it is parked and not freed here.
    SetResponse(IntToStr(GetAnswer()));
    Clear();
}

// Returns -1 when no button carries the marker.
int TKVSchedulerAssistantForm::GetAnswer() const
{
    for (const TBitBtn* button : answerButtons_)
    {
        if (button->Caption() == SelectedMarker)
        {
            return static_cast<int>(button->Tag);
        }
    }
    return -1;
}

void TKVSchedulerAssistantForm::SetResponse(const String& Text)
{
    const TKVTraceScope trace(ClassPrefix + L"SetResponse");
    // The text is parsed back into an integer for the server.
    KVClientForm->Server.SetDXResponse(Handle, StrToInt(Text));
    Hide();
    // The next question shows even when its text is the same.
    LastRequest.clear();
    if (Screen != nullptr)
    {
        Screen->SetCursor(crHourGlass);
    }
    // The hourglass shows until the next question or result arrives through Poll.
    StatusTimer->SetEnabled(true);
}

void TKVSchedulerAssistantForm::SetMercResponse(int Value)
{
    // Sends a given value through the same path as an answer button, without any button marker.
    SetResponse(IntToStr(Value));
    Clear();
}

TKVWarningInfos* TKVSchedulerAssistantForm::FindWarnInfoByMemo(const TObject* Memo)
{
    const auto it =
        std::find_if(Warnings.begin(), Warnings.end(),
                     [Memo](const TKVWarningInfos& prmWarning) { return prmWarning.Memo == Memo; });
    return it == Warnings.end() ? nullptr : &*it;
}

void TKVSchedulerAssistantForm::ToggleText(TMemo& Memo, const String& Text, const String& Summary)
{
    // Trimmed texts are compared, so line breaks added by the memo do not spoil the match. When
    // the full text shows and a summary exists, the summary takes its place; otherwise the full
    // text shows, so a message without a summary stays unchanged.
    const String shown = Memo.Lines().Count() > 0 ? Trim(Memo.Text()) : String();
    const bool showsText = shown == Trim(Text);
    Memo.Lines().SetText(!showsText || Summary.empty() ? Text : Summary);
    Memo.LinesChanged();
}

void TKVSchedulerAssistantForm::HandleWarningClick(TObject* Sender)
{
    const TKVTraceScope trace(ClassPrefix + L"HandleWarningClick");
    if (Sender == RequestMemo)
    {
        ToggleText(*RequestMemo, MessageText, SummaryText);
    }
    else if (TKVWarningInfos* warning = FindWarnInfoByMemo(Sender))
    {
        ToggleText(*warning->Memo, warning->Text, warning->Summary);
    }
    // Relayout is needed because the toggled text can change the number of lines.
    DoResizeForm();
}

void TKVSchedulerAssistantForm::HandleNavigationClick(TObject* Sender)
{
    const TKVTraceScope trace(ClassPrefix + L"HandleNavigationClick");
    const auto* item = dynamic_cast<const TMenuItem*>(Sender);
    // A stale or foreign sender is ignored when its Tag is not a current index.
    if (item == nullptr || item->Tag < 0 || item->Tag >= static_cast<std::intptr_t>(Navigations.size()))
    {
        return;
    }
    const TKVNavigationInfos link = Navigations[static_cast<size_t>(item->Tag)];
    // Throws message 12062 when a link has the wrong parameter count for its window.
    auto needs = [&link](size_t prmCount)
    {
        if (link.Params.size() != prmCount)
        {
            throw Exception(LoadMessage(12062));
        }
    };
    auto check = [](HRESULT prmResult)
    {
        if (FAILED(prmResult))
        {
            Ostrel_TLB::RaiseOleError(prmResult);
        }
    };
    IKVPlandeck* application = KVClientForm->ApplicationObject.get();
    ::Variant board;
    if (link.WindowID == L"PLB")
    {
        // PLB needs four parameters: a text, an integer, a server date-time of which only the date
        // is used, and another integer.
        needs(4);
        // The server's texts are read with explicit settings; the display settings stay as they are.
        const TDateTime start = DateOf(StrToServerDateTime(link.Params[2]));
        check(application->CreateProductionLevelingBoard(board.Out()));
        const ComPtr<IKVProductionLeveling> leveling = InterfaceFromVariant<IKVProductionLeveling>(board);
        check(leveling->SetNavigationContext(BStr(link.Params[0]).get(), StrToInt(link.Params[1]), start,
                                             StrToInt(link.Params[3])));
        check(leveling->SetReadOnly());
        KVClientForm->AddOpenBoard(InterfaceFromVariant<IKVBase>(board));
    }
    else if (link.WindowID == L"KDB" || link.WindowID == L"KSB" || link.WindowID == L"Detail")
    {
        // KDB, KSB and Detail need two parameters: a text and an integer sequence. Failures raise
        // an OLE error, except for the Detail board.
        needs(2);
        const int sequence = StrToInt(link.Params[1]);
        const BStr kanban(link.Params[0]);
        if (link.WindowID == L"KDB")
        {
            check(application->CreateKanbanDependenciesBoard(board.Out()));
            check(InterfaceFromVariant<IKVKanbanDependencies>(board)->SetNavigationContext(kanban.get(),
                                                                                           sequence));
        }
        else if (link.WindowID == L"KSB")
        {
            check(application->CreateKanbanStatusBoard(board.Out()));
            check(InterfaceFromVariant<IKVKanbanStatus>(board)->SetNavigationContext(kanban.get(), sequence));
        }
        else
        {
            // A detail board that cannot open is left alone.
            if (FAILED(application->CreateKanbanDetailBoard(board.Out())) || board.Type() != VT_DISPATCH)
            {
                return;
            }
            check(InterfaceFromVariant<IKVKanbanDetail>(board)->SetNavigationContext(kanban.get(), sequence));
        }
        KVClientForm->AddOpenBoard(InterfaceFromVariant<IKVBase>(board));
    }
    else
    {
        // Any other window id throws message 12063.
        throw Exception(LoadMessage(12063));
    }
}

void TKVSchedulerAssistantForm::NavAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                                    TOwnerDrawState State)
{
    const auto* item = dynamic_cast<const TMenuItem*>(Sender);
    // A selected item is drawn white on navy and any other item black on the info colour, with the
    // caption 5 pixels in and centred vertically.
    const bool selected = (State & odSelected) != 0;
    ACanvas->Brush.Color = selected ? clNavy : clInfoBk;
    ACanvas->Brush.Style = bsSolid;
    ACanvas->Font.Color = selected ? clWhite : clBlack;
    ACanvas->FillRect(ARect);
    if (item != nullptr)
    {
        ACanvas->TextOut(ARect.Left + 5,
                         ARect.Top + (ARect.Height() - ACanvas->TextHeight(item->Caption())) / 2,
                         item->Caption());
    }
}

void TKVSchedulerAssistantForm::Retire(TControl* Control)
{
    // Hidden at once but kept alive until FreeRetired runs at the next timer tick.
    Control->SetVisible(false);
    retired_.emplace_back(Control);
}

void TKVSchedulerAssistantForm::FreeRetired()
{
    retired_.clear();
}

// Resets every piece of question state: texts, icon, answers, links and warnings. Controls are
// retired instead of freed, because Clear can run inside the click handler of one of them.
void TKVSchedulerAssistantForm::Clear()
{
    const TKVTraceScope trace(ClassPrefix + L"Clear");
    MessageText.clear();
    SummaryText.clear();
    RequestMemo->Lines().Clear();
    RequestMemo->LinesChanged();
    MainIcon->SetVisible(false);
    for (TBitBtn* button : answerButtons_)
    {
        Retire(button);
    }
    for (TLabel* label : answerLabels_)
    {
        Retire(label);
    }
    answerButtons_.clear();
    answerLabels_.clear();
    Navigations.clear();
    NavigationBtn->SetVisible(false);
    NavigationPopupMenu->Items()->Clear();
    for (TKVWarningInfos& warning : Warnings)
    {
        Retire(warning.Memo);
        Retire(warning.Icon);
    }
    Warnings.clear();
    WarningScrollBox->SetVisible(false);
}
