#pragma once
// The scheduler assistant's balloon: it polls the status handle of a change the server's assistant
// evaluates, shows each question (warnings, the message, answer buttons, links to other boards),
// sends the chosen answer back and ends its own hidden modal loop when the result is there.
#include "framework/KVBase_FRM.h"
#include "framework/KVMercResponder.h"
#include "msxml/DOMNode.h"
#include "vcl/controls/TBitBtn.h"
#include "vcl/controls/TImage.h"
#include "vcl/controls/TMemo.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TRzMenuButton.h"
#include "vcl/controls/TScrollBox.h"
#include "vcl/controls/TTimer.h"

#include <memory>
#include <vector>

class TLabel;
class TPanel;

struct TKVNavigationInfos
{
    String WindowID;
    std::vector<String> Params;
    TDateTime Date = 0;
    String Label;
};

struct TKVWarningInfos
{
    String Text;
    String Summary;
    String IconStem; // empty: no icon
    TImage* Icon = nullptr;
    TMemo* Memo = nullptr;
    int Level = 0;
    TDateTime Date = 0;
    bool Visible = true;
};

struct TKVResponseInfos
{
    int Position = 0; // among all children of the response element
    String Label;
    int Value = -1;
};

// A question of the assistant as read from its document, before any control is made.
struct TKVQuestion
{
    std::vector<TKVWarningInfos> Warnings; // by level, ascending
    String MessageText;
    String SummaryText;
    String IconStem;
    std::vector<TKVResponseInfos> Responses;
    std::vector<TKVNavigationInfos> Navigations; // repeated links dropped
};

// The text of a message element: its MsgID's message or its own text (a "code||detail" text gives
// the client's text of that server error), with the arguments named ArgName put in its
// placeholders. "Argument Count Invalid" when placeholders outnumber the arguments.
String FormatXMLNode(const MSXML::DOMNode& Node, const String& ArgName);
// Reads a question document; raises the parse error, 12060 without the message, 12061 without the
// responses and "Response value must be an integer".
TKVQuestion ReadQuestion(const String& Text);
// The menu caption of a link: "label (p0/p1)".
String NavigationCaption(const TKVNavigationInfos& Link);
// Whether an icon name of the server names a file of the icon folder: letters, digits, "_", "-".
bool IsPlainIconStem(const String& Stem);

// The text measures the layout depends on; the screen uses the fonts, tests fixed numbers.
class TKVAssistantMetrics
{
public:
    virtual ~TKVAssistantMetrics() = default;
    virtual int LineHeight(const TMemo& Memo) const = 0;
    virtual int LineCount(const TMemo& Memo) const = 0;
};

class TKVSchedulerAssistantForm : public TKVBaseForm, public IKVMercResponder
{
    VCL_CLASS(TKVSchedulerAssistantForm, TKVBaseForm)

    explicit TKVSchedulerAssistantForm(TComponent* AOwner);
    ~TKVSchedulerAssistantForm() override;

    TScrollBox* WarningScrollBox;
    TImage* MainIcon;
    TMemo* RequestMemo;
    TScrollBox* ResponseScrollBox;
    TBitBtn* HiddenBtn;
    TRzMenuButton* NavigationBtn;
    TPopupMenu* NavigationPopupMenu;
    TTimer* StatusTimer;

    int Handle = 0;
    String LastRequest;
    String Result;
    String MessageText;
    String SummaryText;
    std::vector<TKVNavigationInfos> Navigations;
    std::vector<TKVWarningInfos> Warnings;
    int WarningTimeFence = 4;

    // OK when the change was applied, else Cancel; Result holds the server's text then.
    TModalResult Execute(int AHandle, TPoint APoint);
    void SetMercResponse(int Value) override;
    void SetMetrics(std::unique_ptr<TKVAssistantMetrics> Metrics);

    // The answer controls of the current question, in order.
    int AnswerCount() const { return static_cast<int>(answerButtons_.size()); }
    TBitBtn* AnswerButton(int Index) const { return answerButtons_.at(static_cast<size_t>(Index)); }
    TLabel* AnswerLabel(int Index) const { return answerLabels_.at(static_cast<size_t>(Index)); }

    void StatusTimerTimer(TObject* Sender);
    void HiddenBtnClick(TObject* Sender);
    void HandleWarningClick(TObject* Sender);
    void HandleNavigationClick(TObject* Sender);
    void NavAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State);
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);

    void Load(const String& Text);
    void DoResizeForm();
    void Clear();
    void SetResponse(const String& Text);
    int GetAnswer() const;

protected:
    void Resized() override;

private:
    void HackedShowModal();
    void Poll();
    void AddWarning(TKVWarningInfos Warning);
    void AddAnswer(const TKVResponseInfos& Response);
    void AddNavigation(const TKVNavigationInfos& Link);
    TKVWarningInfos* FindWarnInfoByMemo(const TObject* Memo);
    void ToggleText(TMemo& Memo, const String& Text, const String& Summary);
    // Controls of a question already answered: hidden at once, freed at the next tick (an answer
    // button is still in its own click when the question is cleared).
    void Retire(TControl* Control);
    void FreeRetired();

    TPanel* balloon_ = nullptr;
    bool shaped_ = false;
    std::unique_ptr<TKVAssistantMetrics> metrics_;
    std::vector<TBitBtn*> answerButtons_;
    std::vector<TLabel*> answerLabels_;
    std::vector<std::unique_ptr<TControl>> retired_;
};
