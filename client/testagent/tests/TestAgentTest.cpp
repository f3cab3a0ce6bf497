// The test agent inside the client: requests as the endpoint hands them to the test-server
// window, with the tool's shared block made here, and the proxies and adapters on small fixtures.
#include "controls/KVBarTree_CMP.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "testagent/MercControl.h"
#include "testagent/MercCustControl.h"
#include "testagent/TestSrvr.h"
#include "testagent/tests/AgentExchange.h"
#include "testsupport/BoardControlsFixture.h"
#include "testsupport/GuiTestSupport.h"

#include "com/PlandeckHome.h"
#include "vcl/controls/TButton.h"
#include "vcl/controls/TDateTimePicker.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/forms/FormDialogService.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TAgentToolBlock.h"
#include "vcl/forms/TApplication.h"
#include "vcl/grids/TDBGrid.h"
#include "vcl/grids/TStringGrid.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TStringList.h"
#include "vcl/typinfo/TypInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace AgentProtocol;

namespace
{
// The tool's side of the shared block of the agent in this process; a test may break the client's
// rules on it.
class ToolBlock
{
public:
    // Creates the tool's side of the block under the name derived from this process's id, which is
    // the block the agent of this process opens. The mode and size are then changed, so that a
    // case can offer the agent a block it must refuse. The defaults, 0600 and SharedMemorySize,
    // give the block that the AgentTest cases expect the agent to use.
    explicit ToolBlock(mode_t prmMode = 0600, std::size_t prmSize = SharedMemorySize)
        : block_(std::make_unique<TAgentToolBlock>(SharedMemoryNameFor(static_cast<unsigned>(getpid())))),
          size_(prmSize)
    {
        // The mode is set on the open descriptor after creation, so the block keeps its name and
        // only its permissions change to what the case asks for, such as 0640 or 0606.
        fchmod(block_->Descriptor(), prmMode);
        // Only a size other than the standard one is forced. A shrunken block, such as the
        // 100-byte case, also makes Request skip the flag byte, because a full-size layout can no
        // longer be assumed.
        if (prmSize != SharedMemorySize)
        {
            EXPECT_EQ(ftruncate(block_->Descriptor(), static_cast<off_t>(prmSize)), 0);
        }
    }
    // Writes a request as the outside tool does: it clears the text area, copies the text with its
    // terminating zero, and sets the flag byte. The default flag 7 differs from the 0 and 1 the
    // agent answers with in these cases, so a check can tell whether the agent wrote the flag or
    // left it.
    void Request(const std::string& prmText, char prmFlag = 7)
    {
        char* view = block_->View();
        // Clearing is bounded by the smaller of the block's size and the text area, so a 100-byte
        // block is cleared only within its 100 bytes.
        std::memset(view, 0, std::min(size_, MaxTextBytes));
        std::memcpy(view, prmText.c_str(), prmText.size() + 1);
        // The flag is written only when the block has its full size, because FlagOffset belongs to
        // that layout.
        if (size_ == SharedMemorySize)
        {
            view[FlagOffset] = prmFlag;
        }
    }
    // Reads the text up to its first zero byte, scanning at most MaxTextBytes + 1 bytes or the
    // block's size, whichever is smaller. A text that fills the whole area therefore still ends
    // inside the block.
    std::string Text() const
    {
        return std::string(block_->View(), strnlen(block_->View(), std::min(size_, MaxTextBytes + 1)));
    }
    // The flag byte as the agent left it, read through the tool block.
    int Flag() const { return block_->Flag(); }

private:
    // Owns the tool's side of the block. The AgentToolBlock cases below show that the block is
    // removed when this is destroyed, so each fixture starts with a fresh one.
    std::unique_ptr<TAgentToolBlock> block_;
    // The size the block was made with. Request and Text use it to stay within a shrunken block.
    std::size_t size_ = 0;
};

// A window with a button, a label on a panel and a speed button on the panel.
class AgentTest : public ::testing::Test
{
protected:
    // Order matters here: XDG_RUNTIME_DIR is cleared before the server window is created, so every
    // case builds its endpoint from the same environment. The form and its controls come after the
    // server, so the server exists before any request is made.
    void SetUp() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        // The server is owned by Application but deleted in TearDown. The message-box case deletes
        // it early and sets this to nullptr, which leaves TearDown's delete with nothing to do.
        server = Forms::Create<TFormTstSrvr2>(Application);
        form = Forms::Create<TForm>(Application);
        form->SetName(L"AgentFixture");
        form->SetCaption(L"Fixture window");
        form->SetBounds(10, 10, 400, 300);
        // Every control is owned by the form, so deleting the form in TearDown frees them all. The
        // speed button and the label are parented on the panel, not on the form.
        button = new TButton(form);
        button->SetName(L"OkBtn");
        button->SetParent(form);
        button->SetCaption(L"OK");
        button->SetBounds(5, 5, 80, 25);
        // 42 is a value that only the control carries, so a read of Tag shows whether the proxy
        // answered with the control's Tag or its own.
        button->Tag = 42;
        panel = new TPanel(form);
        panel->SetName(L"Tools");
        panel->SetParent(form);
        panel->SetBounds(0, 100, 300, 40);
        speed = new TSpeedButton(form);
        speed->SetName(L"RefreshBtn");
        speed->SetParent(panel);
        speed->SetBounds(30, 4, 24, 24);
        label = new TLabel(form);
        label->SetName(L"Title");
        label->SetParent(panel);
        label->SetBounds(100, 4, 50, 20);
    }
    // The form is freed before the server, so the controls are gone while the agent still exists.
    void TearDown() override
    {
        delete form;
        delete server;
    }

    // A full request as the endpoint hands it over: the path goes into the block, the control's
    // handle travels as wParam, and the answer is read back from the same block. The result is 1
    // when the request was handled and 0 when the handle belongs to no control of the client.
    std::string Get(TWinControl& prmControl, const std::string& prmPath, int& prmResult)
    {
        block.Request(prmPath);
        prmResult = server->HandleMessage(MsgGetValue, prmControl.Handle(), 0);
        return block.Text();
    }

    // A single block serves the whole case. It is built when the fixture is constructed, before
    // SetUp creates the server window.
    ToolBlock block;
    TFormTstSrvr2* server = nullptr;
    TForm* form = nullptr;
    TButton* button = nullptr;
    TPanel* panel = nullptr;
    TSpeedButton* speed = nullptr;
    TLabel* label = nullptr;
};

// A proxy attached to a control, as one request makes it.
std::unique_ptr<TMercControl> ProxyOf(TControl& prmControl)
{
    StartMercCustControl();
    TMercControl* proxy = nullptr;
    // CreateProxy asks the registered factories in order until one hands back a proxy, as the
    // factories case shows. Attach then binds the proxy to this control. The unique_ptr frees the
    // proxy, because the caller owns it.
    MercUnitManager().CreateProxy(&prmControl, proxy);
    proxy->Attach(&prmControl);
    return std::unique_ptr<TMercControl>(proxy);
}

// Each read uses a new proxy, so navigation left over from one path never carries into the next.
// The found flag is set by the proxy.
String Read(TControl& prmControl, const String& prmPath, bool& prmFound)
{
    String value;
    ProxyOf(prmControl)->GetValue(prmPath, prmFound, value);
    return value;
}
} // namespace

// 4660 is 0x1234, and 0xABCDEF shows the lower-case digits. Neither has leading zeros.
TEST_F(AgentTest, CaptionIsTheProcessIdInLowerCaseHex)
{
    EXPECT_EQ(TFormTstSrvr2::CaptionFor(4660), L"FormTstSrvr3_1234");
    EXPECT_EQ(TFormTstSrvr2::CaptionFor(0xABCDEF), L"FormTstSrvr3_abcdef");
}

// An unknown name still counts as handled (result 1), but the text comes back empty and the flag
// 0, whereas a found value sets the flag to 1. A handle of no control returns 0 and leaves both
// the text and the flag 5 untouched.
TEST_F(AgentTest, GetValueAnswersFoundOrNotAndIgnoresForeignHandles)
{
    int result = 0;
    EXPECT_EQ(Get(*button, "Caption", result), "OK");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(block.Flag(), 1);
    EXPECT_EQ(Get(*button, "NoSuch", result), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(block.Flag(), 0);

    block.Request("Caption", 5);
    EXPECT_EQ(server->HandleMessage(MsgGetValue, 999999, 0), 0);
    EXPECT_EQ(block.Text(), "Caption") << "the block stays as the tool left it";
    EXPECT_EQ(block.Flag(), 5);
}

TEST_F(AgentTest, SetValueEchoesOnlyRealWrites)
{
    // A write is the property's name and the new value, separated by a tab. A write that takes
    // effect is answered with "Succeeded" and flag 1.
    block.Request("Width\t120");
    EXPECT_EQ(server->HandleMessage(MsgSetValue, button->Handle(), 0), 1);
    EXPECT_EQ(block.Text(), "Succeeded");
    EXPECT_EQ(block.Flag(), 1);
    EXPECT_EQ(button->Width(), 120);

    // Enabled does not take the text "False" as a value, so the button stays enabled. The answer
    // text is cleared, but the flag keeps the 3 that was written with the request.
    block.Request("Enabled\tFalse", 3);
    EXPECT_EQ(server->HandleMessage(MsgSetValue, button->Handle(), 0), 1);
    EXPECT_EQ(block.Text(), "");
    EXPECT_EQ(block.Flag(), 3) << "the flag keeps what the tool left";
    EXPECT_TRUE(button->Enabled());

    // With no tab there is no name and value to split. HandleMessage returns 0 and the width stays
    // at 120.
    block.Request("Width 130");
    EXPECT_EQ(server->HandleMessage(MsgSetValue, button->Handle(), 0), 0);
    EXPECT_EQ(button->Width(), 120);
}

// The form's minimum width is 200. Writes below it are clamped and read back as 200, so they are
// not answered "Succeeded", even though HandleMessage still returns 1. Trace: 300 is taken; -5
// becomes 200; 150 stays 200; the Caption write succeeds and leaves the width at 200.
TEST_F(AgentTest, SetSucceedsOnlyWhenTheValueReadsBackAsWritten)
{
    form->SetConstraints(TSizeConstraints{200, 0, 0, 0});
    struct Case
    {
        const char* Request;
        bool Succeeded;
        int Width;
    };
    for (const Case& c : {Case{"Width\t300", true, 300}, Case{"Width\t-5", false, 200},
                          Case{"Width\t150", false, 200}, Case{"Caption\tBoard", true, 200}})
    {
        block.Request(c.Request, 3);
        EXPECT_EQ(server->HandleMessage(MsgSetValue, form->Handle(), 0), 1) << c.Request;
        EXPECT_EQ(block.Text(), c.Succeeded ? "Succeeded" : "") << c.Request;
        EXPECT_EQ(form->Width(), c.Width) << c.Request;
    }
}

// Each value is read under its own property name. The picker's Date is its day number, 46463 for
// 2027-03-17, and its Time is 0 because only a date was set. Colours read as names when they match
// one, so the edit reads clWindow and the button clBtnFace.
TEST_F(AgentTest, DatePickersFormConstraintsAndSystemColoursReadUnderTheirOwnNames)
{
    auto* picker = new TDateTimePicker(form);
    picker->SetName(L"DatePicker");
    picker->SetParent(form);
    // The date is set as a date and read back through the agent as a whole day number, which the
    // cases below compare as text.
    picker->SetDate(EncodeDate(2027, 3, 17));
    form->SetConstraints(TSizeConstraints{0, 540, 0, 0});
    auto* field = new TEdit(form);
    field->SetParent(form);
    field->SetColor(clWindow);
    struct Case
    {
        TControl* Control;
        const wchar_t* Path;
        const wchar_t* Value;
    };
    for (const Case& c : {Case{picker, L"Date", L"46463"}, Case{picker, L"Time", L"0"},
                          Case{form, L"Constraints.MinHeight", L"540"},
                          Case{form, L"Constraints.MaxWidth", L"0"}, Case{field, L"Color", L"clWindow"},
                          Case{button, L"Color", L"clBtnFace"}, Case{field, L"ReadOnly", L"False"}})
    {
        bool found = false;
        EXPECT_EQ(Read(*c.Control, c.Path, found), c.Value) << c.Path;
        EXPECT_TRUE(found) << c.Path;
    }
    field->SetColor(clWhite);
    bool found = false;
    EXPECT_EQ(Read(*field, L"Color", found), L"clWhite") << "white is no longer the window colour's name";

    String type;
    ProxyOf(*picker)->GetPropertyType(L"Date", type);
    // Date is a float property, so the picker's day number keeps the form of a number.
    EXPECT_EQ(type, L"tkFloat");
    ProxyOf(*form)->GetPropertyType(L"Constraints.MinHeight", type);
    EXPECT_EQ(type, L"tkInteger");
    String echo;
    // A whole day number is taken and echoed. 46465.5 is stored as whole days, so the value read
    // back differs from the one written and the echo is empty.
    ProxyOf(*picker)->SetValue(L"Date", L"46464", echo);
    EXPECT_EQ(echo, L"46464");
    EXPECT_EQ(picker->Date(), 46464.0);
    ProxyOf(*picker)->SetValue(L"Date", L"46465.5", echo);
    EXPECT_EQ(echo, L"") << "the picker keeps whole days";
}

// Answers longer than the text area are cut: 5000 single-byte characters come back as MaxTextBytes
// bytes.
TEST_F(AgentTest, LongAnswersAreCutWithoutSplittingACharacter)
{
    button->SetCaption(String(5000, L'x'));
    int result = 0;
    EXPECT_EQ(Get(*button, "Caption", result).size(), MaxTextBytes);

    // Two-byte characters: 4094 bytes would end in the middle of one.
    button->SetCaption(L"a" + String(3000, L'\u00e9'));
    const std::string text = Get(*button, "Caption", result);
    // "a" plus 3000 two-byte characters is 6001 bytes. Keeping 1 + 2046 × 2 = 4093 bytes ends on a
    // whole character, one byte short of the cut.
    EXPECT_EQ(text.size(), 4093u);
    EXPECT_EQ(Utf8ToString(text), L"a" + String(2046, L'\u00e9'));
}

// A path that does not navigate answers with an empty text, but result 1, and the flag stays at
// the 4 the request left.
TEST_F(AgentTest, DescribeAfterAFailedNavigationOnlyClears)
{
    block.Request("NoSuch", 4);
    EXPECT_EQ(server->HandleMessage(MsgDescribe, button->Handle(), 0), 1);
    EXPECT_EQ(block.Text(), "");
    EXPECT_EQ(block.Flag(), 4);

    block.Request("Font.Style");
    server->HandleMessage(MsgDescribe, button->Handle(), 0);
    // A description is a count, then each name after a semicolon, then a closing ";;". Font.Style
    // names its four set members.
    EXPECT_EQ(block.Text(), "4;fsBold;fsItalic;fsUnderline;fsStrikeOut;;");
}

// Each block is refused: 0640 opens it to the group, 0606 to other users, and 100 bytes is too
// small. The agent answers 0 and leaves the request text as the tool wrote it.
TEST(AgentMapping, BlocksOfOtherModesOrTooSmallCountAsMissing)
{
    unsetenv("XDG_RUNTIME_DIR");
    // Made without the fixture, so that each loop pass can build its own odd block. The button
    // belongs to the server and is freed with it.
    TFormTstSrvr2* server = Forms::Create<TFormTstSrvr2>(Application);
    TButton* button = new TButton(server);
    button->SetParent(server);
    button->SetCaption(L"OK");
    for (auto [mode, size] : {std::pair<mode_t, std::size_t>{0640, SharedMemorySize},
                              {0606, SharedMemorySize},
                              {0600, std::size_t{100}}})
    {
        // Each pass makes and then destroys its own block, so the next pass starts from a new one
        // with a different mode or size.
        ToolBlock block(mode, size);
        block.Request("Caption");
        EXPECT_EQ(server->HandleMessage(MsgGetValue, button->Handle(), 0), 0)
            << std::oct << mode << " " << size;
        EXPECT_EQ(block.Text(), "Caption");
    }
    delete server;
}

TEST_F(AgentTest, ReadPaths)
{
    label->Font(); // the label takes the panel's font
    // The bold red font is a copy of the form's font with fsBold and clRed added, so Font.Color
    // and the Font.Style members below have known values.
    TFont bold = form->Font();
    bold.Style.Include(fsBold);
    bold.Color = clRed;
    button->SetFont(bold);
    struct Case
    {
        TControl* Control;
        const wchar_t* Path;
        const wchar_t* Value;
        bool Found;
    };
    // Paths navigate through object properties with dots, through PARENT, and through CONTROL[n],
    // which indexes the parent's child controls in the order they were added, so the panel's first
    // child is RefreshBtn. A set member reads True or False, and an unknown member reads "Err" but
    // still counts as found. MercTag reads "OK" on the button and "Tools" on the panel.
    const Case cases[] = {
        {button, L"Left", L"5", true},
        {button, L"Tag", L"42", true}, // the control's own, never the proxy's
        {button, L"Font.Color", L"clRed", true},
        {button, L"Font.Style.fsBold", L"True", true},
        {button, L"Font.Style.fsItalic", L"False", true},
        {button, L"Font.Style.fsNoSuch", L"Err", true},
        {button, L"PARENT.Caption", L"Fixture window", true},
        {panel, L"CONTROL[0].Name", L"RefreshBtn", true},
        {panel, L"CONTROL[99].Name", L"", false},
        {button, L"PopupMenu.Name", L"", false}, // unassigned: no object to read
        {form, L"PARENT.Caption", L"", false},   // a window has no parent
        {button, L"Enabled", L"True", true},
        {button, L"Cursor", L"crDefault", true},
        {button, L"MercTag", L"OK", true},
        {panel, L"MercTag", L"Tools", true},
    };
    for (const Case& c : cases)
    {
        // found starts opposite to the expected value, so each check proves that Read set it.
        bool found = !c.Found;
        EXPECT_EQ(Read(*c.Control, c.Path, found), c.Value) << c.Path;
        EXPECT_EQ(found, c.Found) << c.Path;
    }
}

TEST_F(AgentTest, WritePaths)
{
    struct Case
    {
        const wchar_t* Path;
        const wchar_t* Value;
        const wchar_t* Echo;
    };
    // A write is echoed only when the value reads back as written. Enabled takes "0", but Visible
    // refuses "2"; Color, which reads as a name, refuses a number; the cursor name and the object
    // Font are refused too. Tag, Width and Caption are written to the control itself.
    const Case cases[] = {
        {L"Width", L"150", L"150"},
        {L"Enabled", L"0", L"0"},
        {L"Visible", L"2", L""}, // no such value of a Boolean
        {L"Color", L"255", L""}, // shown as a name; writing it changes nothing
        {L"Cursor", L"crHandPoint", L""},
        {L"Font", L"x", L""}, // objects have no writer
        {L"Tag", L"7", L"7"}, // the control's
        {L"Caption", L"Go", L"Go"},
        {L"NoSuch", L"1", L""},
    };
    for (const Case& c : cases)
    {
        // The echo starts as "unset", so an empty expected echo shows that the proxy actually
        // cleared it.
        String echo = L"unset";
        ProxyOf(*button)->SetValue(c.Path, c.Value, echo);
        EXPECT_EQ(echo, c.Echo) << c.Path;
    }
    EXPECT_EQ(button->Width(), 150);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(button->Color(), clBtnFace);
    EXPECT_EQ(button->Tag, 7);
    EXPECT_EQ(button->Caption(), L"Go");
}

namespace
{
struct Holder : TComponent
{
    VCL_CLASS(Holder, TComponent)
    using TComponent::TComponent;
    // Starts at 1.5, so a refused write shows up as an unchanged value.
    double Ratio = 1.5;
};
} // namespace

TEST_F(AgentTest, FloatsRefuseTextsThatAreNoNumber)
{
    // No control of the layer publishes a float; a table of the test's own.
    TPropsOf<Holder>()
        .Float(
            L"Ratio", [](Holder& h) { return h.Ratio; }, [](Holder& h, double v) { h.Ratio = v; })
        .Register();
    Holder holder(nullptr);
    TMercControl proxy(nullptr);
    proxy.Attach(&holder);
    String echo;
    // "abc" is not a number: the echo is empty and Ratio keeps 1.5. A numeric text such as "2.25"
    // is stored and echoed.
    proxy.SetValue(L"Ratio", L"abc", echo);
    EXPECT_EQ(echo, L"");
    EXPECT_EQ(holder.Ratio, 1.5);
    proxy.SetValue(L"Ratio", L"2.25", echo);
    EXPECT_EQ(echo, L"2.25");
    EXPECT_EQ(holder.Ratio, 2.25);
}

TEST_F(AgentTest, TypesAndDescriptions)
{
    // Types are reported as type-kind names, such as tkLString, tkClass, tkSet and tkEnumeration.
    // An unknown name and a path below a string property (Caption.Size) both give an empty type.
    for (auto [path, type] : {std::pair<const wchar_t*, const wchar_t*>{L"Caption", L"tkLString"},
                              {L"Font", L"tkClass"},
                              {L"Font.Size", L"tkInteger"},
                              {L"Font.Style", L"tkSet"},
                              {L"Enabled", L"tkEnumeration"},
                              {L"NoSuch", L""},
                              {L"Caption.Size", L""}})
    {
        String name = L"unset";
        ProxyOf(*button)->GetPropertyType(path, name);
        EXPECT_EQ(name, type) << path;
    }

    String plain;
    ProxyOf(*button)->Describe(plain);
    // The first semicolon comes right after the count, and it begins ";Name;Tag;Left;", so
    // ancestor properties come first.
    EXPECT_EQ(plain.find(L";Name;Tag;Left;"), plain.find(L';')) << "ancestors first: " << plain;
    EXPECT_EQ(plain.substr(plain.size() - 2), L";;");

    // A grid adapter adds its one extra property without navigation, and none after it.
    auto* grid = new TStringGrid(form);
    grid->SetParent(form);
    String withExtra;
    auto gridProxy = ProxyOf(*grid);
    gridProxy->Describe(withExtra);
    // std::stoi reads the leading count and stops at the first semicolon.
    const int count = std::stoi(withExtra);
    EXPECT_NE(withExtra.find(L"TableContent;;"), String::npos) << withExtra;
    auto navigated = ProxyOf(*grid);
    // After navigating to Font, the grid adapter's extra property is gone, and only the font's
    // four properties are listed.
    ASSERT_TRUE(navigated->NavigateTo(L"Font"));
    String font;
    navigated->Describe(font);
    EXPECT_EQ(font, L"4;Color;Size;Name;Style;;");
    EXPECT_GT(count, 4);
}

TEST(AgentParams, TwelveArgumentsKeepTen)
{
    TMercControl proxy(nullptr);
    // Twelve arguments follow the name. SplitParams strips them from the path and keeps ten, in
    // Params[1] to Params[10].
    String path = L"CellData;1;2;3;4;5;6;7;8;9;10;11;12";
    proxy.SplitParams(path);
    EXPECT_EQ(path, L"CellData");
    EXPECT_EQ(proxy.Params[1], L"1");
    EXPECT_EQ(proxy.Params[10], L"10");
}

// Eleven factories are registered, but FactoryCount shows only ten were kept. CreateProxy asks
// them in registration order, and the first one that sets the proxy ends the search, so factories
// 4 to 9 are never asked.
TEST(AgentFactories, TheEleventhIsIgnoredAndTheFirstAnswers)
{
    TMercUnitManger manager;
    std::vector<int> asked;
    for (int i = 0; i < 11; ++i)
    {
        manager.RegisterFactory(
            [i, &asked](TControl*, TMercControl*& proxy)
            {
                asked.push_back(i);
                if (i == 3)
                {
                    proxy = new TMercPanel(nullptr);
                }
            });
    }
    EXPECT_EQ(manager.FactoryCount(), 10);
    TMercControl* proxy = nullptr;
    manager.CreateProxy(nullptr, proxy);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(proxy->ClassName(), L"TMercPanel");
    delete proxy;
}

namespace
{
// A 3x2 string grid whose second and third columns have the same title.
TStringGrid* TitledGrid(TForm& prmForm)
{
    auto* grid = new TStringGrid(&prmForm);
    grid->SetName(L"Cells");
    grid->SetParent(&prmForm);
    grid->SetBounds(0, 0, 200, 120);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetDefaultColWidth(60);
    grid->SetDefaultRowHeight(20);
    // The first row holds the titles, and two columns share "Qty". "K2\tx" contains a tab, which
    // TableContent writes out as a space.
    const wchar_t* cells[3][3] = {
        {L"Kanban id", L"Qty", L"Qty"}, {L"K1", L"2", L"3"}, {L"K2\tx", L"4", L"5"}};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            grid->SetCells(c, r, cells[r][c]);
        }
    }
    return grid;
}

std::string ReadOutput(const std::string& prmName)
{
    // Reads the whole file from the agent's folder under PlandeckHome(). A file that cannot be
    // opened yields an empty string.
    std::ifstream in(PlandeckHome() + "/testagent/" + prmName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(AgentTest, StringGridCellsRectanglesAndContent)
{
    TStringGrid* grid = TitledGrid(*form);
    bool found = false;
    // With 60-pixel columns and 20-pixel rows, each column takes 61 pixels and each row 21, so
    // column 2 spans 122 to 182 and row 2 spans 42 to 62. "Qty" names columns 1 and 2, and the
    // later one is used.
    EXPECT_EQ(Read(*grid, L"CellRect;#2;Qty", found), L"122;42;182;62;;") << "the later of two equal titles";
    EXPECT_EQ(Read(*grid, L"CellRect;#9;NoSuch", found), L"0;0;0;0;;");
    // A title is given with its space written as an underscore.
    EXPECT_EQ(Read(*grid, L"CellData;#1;Kanban_id", found), L"K1");
    // A row that is not in the #n form reads as a single space.
    EXPECT_EQ(Read(*grid, L"CellData;x;Qty", found), L" ");
    EXPECT_EQ(Read(*grid, L"SelectedCell", found), L"#1;Qty;;")
        << "the fixed row and column leave (1, 1) current";

    // TableContent writes the grid as tab-separated lines, with titles made into names and tabs
    // inside cells made into spaces, and answers "True".
    EXPECT_EQ(Read(*grid, L"TableContent;cells.txt", found), L"True");
    EXPECT_EQ(ReadOutput("cells.txt"), "Kanban_id\tQty\tQty\nK1\t2\t3\nK2 x\t4\t5\n");
    // Refused names and failed writes are answered with the reason, never raised to a message box.
    EXPECT_EQ(Read(*grid, L"TableContent;../x", found), L"Not a plain file name: ../x")
        << "only plain names, only the agent's folder";
    // 300 characters is too long for a file name. The system's reason comes back in the answer
    // text instead of being raised.
    const String written = Read(*grid, L"TableContent;" + String(300, L'x'), found);
    EXPECT_EQ(written.rfind(L"Cannot write " + Utf8ToString(PlandeckHome()) + L"/testagent/xxx", 0), 0u)
        << StringToUtf8(written);
    EXPECT_NE(written.find(L"File name too long"), String::npos) << StringToUtf8(written);
}

TEST_F(AgentTest, ACellOutOfViewIsScrolledIntoViewAndMeasuredAgain)
{
    TStringGrid* grid = TitledGrid(*form);
    // With twelve 60-pixel columns in a 200-pixel grid, column 11 starts out of view. Measuring it
    // scrolls the grid, so LeftCol moves past 1 and the rectangle is no longer all zeros.
    grid->SetColCount(12);
    grid->SetCells(11, 0, L"Last");
    bool found = false;
    const String rect = Read(*grid, L"CellRect;#1;Last", found);
    EXPECT_NE(rect, L"0;0;0;0;;");
    EXPECT_GT(grid->LeftCol(), 1);
}

TEST_F(AgentTest, GridRecordingFollowsClicksAndDoubleClicks)
{
    TStringGrid* grid = TitledGrid(*form);
    std::uint32_t tick = 100000;
    // The clock is replaced by tick, so each step's Advance sets the milliseconds between messages
    // exactly. The clock is reset at the end.
    SetTickCountForTesting([&tick] { return tick; });
    // Builds "Recording;;<message>;0;<point>", where PointParam packs x and y into one number, as
    // the agent expects.
    const auto record = [&](int prmMessage, int prmX, int prmY)
    {
        bool found = false;
        return Read(*grid,
                    L"Recording;;" + std::to_wstring(prmMessage) + L";0;" +
                        std::to_wstring(PointParam(prmX, prmY)),
                    found);
    };
    // Cell (2, 2): x 122..181, y 42..61.
    struct Step
    {
        int Message;
        std::uint32_t Advance;
        const wchar_t* Line;
    };
    // Trace at (130, 50) in cell (2, 2): 513, then 514 600 ms later, records the selection; 515 10
    // ms later records an activation; a later 514 with no 513 before it records nothing; 513
    // followed by 514 100 ms later counts as a double click and activates the cell again.
    const Step steps[] = {
        {513, 0, L""},
        {514, 600, L"tbl_set_selected_cell (\"%m\",\"#2\",\"Qty\")"},
        {515, 10, L"tbl_activate_cell (\"%m\",\"#2\",\"Qty\")"},
        {514, 700, L""}, // no new press since the activation
        {513, 0, L""},
        {514, 100, L"tbl_activate_cell (\"%m\",\"#2\",\"Qty\")"}, // within 500 ms of the last click
    };
    for (const Step& step : steps)
    {
        tick += step.Advance;
        EXPECT_EQ(record(step.Message, 130, 50), step.Line) << step.Message;
    }
    // A point outside every cell records nothing, and so does a point whose coordinates are not
    // numbers.
    EXPECT_EQ(record(514, 5000, 5000), L"") << "no cell there";
    bool found = false;
    EXPECT_EQ(Read(*grid, L"Recording;;514;x;y", found), L"");
    SetTickCountForTesting({});
}

TEST_F(AgentTest, PanelButtonsPressesAndRectangles)
{
    bool found = false;
    // The speed button's bounds start at (30, 4), so a press at (35, 10) on the panel is recorded
    // at (5, 6) inside the button. A press at (250, 10) hits no child and records nothing.
    EXPECT_EQ(Read(*panel, L"Recording;;513;0;" + std::to_wstring(PointParam(35, 10)), found),
              L"dlph_panel_button_press (\"%m\",\"RefreshBtn\",5,6)");
    EXPECT_EQ(Read(*panel, L"Recording;;513;0;" + std::to_wstring(PointParam(250, 10)), found), L"");
    // The label's bounds (100, 4, 50 × 20) read as left;top;right;bottom, which is 100;4;150;24.
    // An unknown name gives an empty answer.
    EXPECT_EQ(Read(*panel, L"ControlRect;Title", found), L"100;4;150;24;;");
    EXPECT_EQ(Read(*panel, L"ControlRect;Nobody", found), L"");
}

TEST_F(AgentTest, SequencingControlThroughTheAgent)
{
    auto* sequencing = new TKVSequencing(form);
    sequencing->SetName(L"KVSequencing");
    sequencing->SetParent(form);
    sequencing->SetBounds(0, 0, 380, 250);
    sequencing->SetFlowLineCount(1);
    TKVKanbanNode* card = sequencing->AddKanban(Card(L"K1", 1, 2), 0, 1);
    sequencing->AddKanban(Card(L"K2", 2, 1), 0, 2);
    bool found = false;
    // Nothing is selected yet, so the answer is empty. After selecting K1 it reads "K1/2", the
    // card's name joined with the last number given to Card, which is the same form
    // CurrentLineKanbanList uses.
    EXPECT_EQ(Read(*sequencing, L"LastSelectedKanban", found), L"");
    sequencing->Select(card, false);
    EXPECT_EQ(Read(*sequencing, L"LastSelectedKanban", found), L"K1/2");
    EXPECT_EQ(Read(*sequencing, L"TreeCount", found), L"2");
    EXPECT_EQ(Read(*sequencing, L"CellData;#1;Kanban ID", found), L"K2");
    EXPECT_EQ(Read(*sequencing, L"CellData;#1;NoSuch", found), L" ");
    EXPECT_EQ(Read(*sequencing, L"CurrentLineKanbanList", found), L"K1/2;K2/1;");
    EXPECT_EQ(Read(*sequencing, L"TableContent;seq.txt", found), L"True");
    std::string header;
    // std::ws skips leading blank lines and spaces, so the header is the first line with text in
    // it.
    std::getline(std::istringstream(ReadOutput("seq.txt")) >> std::ws, header);
    EXPECT_EQ(header.rfind("Kanban ID\tSequence No. \t", 0), 0u) << header;
    EXPECT_EQ(Read(*sequencing, L"TableContent;../x", found), L"Not a plain file name: ../x");

    String echo;
    // Tag is written to the control itself, as it is for plain controls.
    ProxyOf(*sequencing)->SetValue(L"Tag", L"9", echo);
    EXPECT_EQ(echo, L"9");
    EXPECT_EQ(sequencing->Tag, 9);
}

TEST_F(AgentTest, RequestsArriveThroughTheOwnerOnlyEndpoint)
{
    // The socket must be readable only by its owner (0600), and so must its folder (0700).
    const std::string path = server->EndpointPath();
    struct stat info
    {
    };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(path.substr(0, path.rfind('/')).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    block.Request("Caption");
    // The same request as Get, but carried over the socket, so the GUI thread serves it while
    // Exchange pumps messages.
    EXPECT_EQ(Exchange(path, MsgGetValue, button->Handle(), 0).Result, 1);
    EXPECT_EQ(block.Text(), "OK");

    const AgentAnswer listed = Exchange(path, MsgList, 0, 0);
    EXPECT_EQ(listed.Result, 1);
    // Each listed line is handle, parent handle, class, name and caption, then further fields. A
    // window's parent handle is 0.
    EXPECT_NE(listed.Text.find(std::to_string(button->Handle()) + "\t" + std::to_string(form->Handle()) +
                               "\tTButton\tOkBtn\tOK\t1\t"),
              std::string::npos)
        << listed.Text;
    EXPECT_NE(listed.Text.find("\t0\tTForm\tAgentFixture\tFixture window\t"), std::string::npos)
        << listed.Text;
    // A control without a window is named by its parent's handle and its index there, as in
    // "<panel>:0".
    EXPECT_NE(listed.Text.find(std::to_string(panel->Handle()) + ":0\t" + std::to_string(panel->Handle()) +
                               "\tTSpeedButton\tRefreshBtn\t"),
              std::string::npos)
        << "a speed button has no window; its parent and its place there name it: " << listed.Text;
}

TEST_F(AgentTest, AnotherUsersConnectionIsDropped)
{
    // Connecting as another user needs seteuid, which only the superuser can use here.
    if (getuid() != 0)
    {
        GTEST_SKIP() << "only a superuser test can connect as another user";
    }
    // The socket is owner-only; open it and the folders above it for the other user, so that
    // only the peer check stands in the way.
    chmod(server->EndpointPath().c_str(), 0666);
    std::vector<std::pair<std::string, mode_t>> opened;
    // Walks up from the socket's path to the top folder. Each folder that lacks execute for others
    // gets execute for group and others, and its old mode is kept so it can be restored after the
    // exchange.
    for (std::string folder = server->EndpointPath(); folder.rfind('/') > 0;)
    {
        folder.resize(folder.rfind('/'));
        struct stat info
        {
        };
        if (stat(folder.c_str(), &info) == 0 && (info.st_mode & 01) == 0)
        {
            opened.emplace_back(folder, info.st_mode & 07777);
            chmod(folder.c_str(), (info.st_mode & 07777) | 0011);
        }
    }
    block.Request("Caption");
    const AgentAnswer answer =
        Exchange(server->EndpointPath(), MsgGetValue, button->Handle(), 0, std::string(), 65534);
    for (const auto& [folder, mode] : opened)
    {
        chmod(folder.c_str(), mode);
    }
    EXPECT_GE(answer.Connected, 1) << "the other user reached the socket";
    EXPECT_TRUE(answer.Dropped);
    EXPECT_EQ(block.Text(), "Caption") << "nothing was read or answered";
}

TEST_F(AgentTest, GrabWritesPlainNamesIntoTheAgentsFolderOnly)
{
    // Dialogs are recorded rather than shown, so the check at the end can show that no message box
    // was raised.
    ScopedScriptedDialogs dialogs;
    const AgentAnswer grabbed = Exchange(server->EndpointPath(), MsgGrab, form->Handle(), 0, "fixture.png");
    EXPECT_EQ(grabbed.Result, 1);
    EXPECT_EQ(grabbed.Text, PlandeckHome() + "/testagent/fixture.png");
    // Bytes 1 to 3 of a PNG file are "PNG", which shows that a picture was written.
    EXPECT_EQ(ReadOutput("fixture.png").substr(1, 3), "PNG");
    // A path outside the folder, an absolute path, ".." and a name with a space are all refused
    // with result 0, as is a handle of no control.
    for (const char* name : {"../fixture.png", "/tmp/fixture.png", "..", "a b.png"})
    {
        EXPECT_EQ(Exchange(server->EndpointPath(), MsgGrab, form->Handle(), 0, name).Result, 0) << name;
    }
    EXPECT_EQ(Exchange(server->EndpointPath(), MsgGrab, 999999, 0, "none.png").Result, 0);
    // An over-long name fails to write. The reason comes back in the answer text, starting with
    // "Cannot write ".
    const AgentAnswer failed =
        Exchange(server->EndpointPath(), MsgGrab, form->Handle(), 0, std::string(300, 'x') + ".png");
    EXPECT_EQ(failed.Result, 0);
    EXPECT_EQ(failed.Text.rfind("Cannot write ", 0), 0u) << failed.Text;
    EXPECT_TRUE(dialogs.Messages().empty()) << "the tool is told; no box waits for a user";
}

TEST_F(AgentTest, InputIsPostedToTheControl)
{
    // The form is shown before input is posted to it.
    form->Show();
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    for (const char* event : {"press", "release"})
    {
        EXPECT_EQ(Exchange(server->EndpointPath(), MsgInput, button->Handle(), InputPointParam(10, 10), event)
                      .Result,
                  1);
    }
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);
    // An event name the agent does not know is refused with 0.
    EXPECT_EQ(Exchange(server->EndpointPath(), MsgInput, button->Handle(), 0, "wave").Result, 0);
}

TEST_F(AgentTest, AMessageBoxWaitsInTheListForTheButtonTheToolPresses)
{
    form->Show();
    const std::string path = server->EndpointPath();
    TModalResult answer = mrNone;
    button->OnClick = [&](TObject*) {
        answer = MessageDlg(L"Complete partially?", mtConfirmation, {mbYes, mbNo, mbCancel});
    };
    // The hook runs when the message box becomes modal, while the box waits for an answer, so the
    // exchanges below are made with the box open.
    TForm::ModalHookForTesting() = [&](TForm& prmBox)
    {
        const std::string box = std::to_string(prmBox.Handle());
        const auto* no = dynamic_cast<TButton*>(prmBox.FindComponent(L"No"));
        ASSERT_NE(no, nullptr);
        const std::string listed = Exchange(path, MsgList, 0, 0).Text;
        // The box is listed as a window with parent 0. Its label has no window, so it appears as
        // "<box>:0", and the No button appears with its caption "&No".
        for (const std::string& line :
             {box + "	0	TMessageForm	MessageForm	Confirm	1	",
              box + ":0	" + box + "	TLabel	Message	Complete partially?	1	",
              std::to_string(no->Handle()) + "	" + box + "	TButton	No	&No	1	"})
        {
            EXPECT_NE(listed.find(line), std::string::npos) << line << listed;
        }
        // Input to a control behind the box is refused with 0, and the answer names the box by its
        // class and caption.
        const AgentAnswer held = Exchange(path, MsgInput, button->Handle(), InputPointParam(10, 10), "press");
        EXPECT_EQ(held.Result, 0);
        EXPECT_NE(held.Text.find("TMessageForm \"Confirm\""), std::string::npos) << held.Text;
        for (const char* event : {"press", "release"})
        {
            // Pressing and releasing No closes the box with mrNo, which MessageDlg returns to the
            // click handler.
            EXPECT_EQ(Exchange(path, MsgInput, no->Handle(), InputPointParam(30, 12), event).Result, 1);
        }
    };
    for (const char* event : {"press", "release"})
    {
        EXPECT_EQ(Exchange(path, MsgInput, button->Handle(), InputPointParam(10, 10), event).Result, 1);
    }
    const bool answered = WaitUntil([&] { return answer != mrNone; });
    TForm::ModalHookForTesting() = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, mrNo) << "the button the tool pressed, not the default";

    // Deleting the agent puts the earlier dialog service back. server is set to nullptr so that
    // TearDown does not delete it again.
    delete server;
    server = nullptr;
    EXPECT_EQ(dynamic_cast<FormDialogService*>(&DialogService()), nullptr)
        << "the boxes before the agent's are back";
}

namespace
{
// Six kanbans in a data grid titled "Kanban id" and "Seq".
class DataGridAgentTest : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        // Six records, KANBANID K1 to K6 and SEQNO 1 to 6. After First and MoveBy(3), the fourth
        // record is current, and Current reads 4.
        table.FieldDefs()->Add(L"KANBANID", nxrftString, 10);
        table.FieldDefs()->Add(L"SEQNO", nxrftInteger);
        dataset.SetRAMTable(&table);
        dataset.Open();
        for (int i = 1; i <= 6; ++i)
        {
            dataset.Append();
            dataset.FieldByName(L"KANBANID")->SetAsString(L"K" + std::to_wstring(i));
            dataset.FieldByName(L"SEQNO")->SetAsInteger(i);
            dataset.Post();
        }
        source.SetDataSet(&dataset);
        grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 300, 200);
        grid->Columns().Add()->SetFieldName(L"KANBANID");
        grid->Columns().Items(0)->Title.Caption = L"Kanban id";
        grid->Columns().Add()->SetFieldName(L"SEQNO");
        grid->Columns().Items(1)->Title.Caption = L"Seq";
        grid->SetDataSource(&source);
        dataset.First();
        dataset.MoveBy(3);
    }
    void TearDown() override
    {
        // The grid is deleted and set to nullptr here, before the base TearDown deletes the form
        // that owns it.
        delete grid;
        grid = nullptr;
        AgentTest::TearDown();
    }
    // The SEQNO of the current record, which every check compares with 4.
    int Current() { return dataset.FieldByName(L"SEQNO")->AsInteger(); }

    TNXRAMTable table{nullptr};
    TNXMemoryDataset dataset{nullptr};
    TDataSource source{nullptr};
    TDBGrid* grid = nullptr;
};
} // namespace

TEST_F(DataGridAgentTest, ReadsLeaveTheDatasetOnItsRecord)
{
    bool found = false;
    // The current record is row #4, and Kanban_id is the title of its first column.
    EXPECT_EQ(Read(*grid, L"SelectedCell", found), L"#4;Kanban_id;;");
    EXPECT_EQ(Current(), 4);
    struct Case
    {
        const wchar_t* Path;
        const wchar_t* Value;
    };
    // Row #0 holds the titles. Columns are named by title or by number, where #0 is the indicator
    // column with no text and #1 is KANBANID. A row past the sixth record reads empty.
    const Case cases[] = {
        {L"CellData;#0;Kanban_id", L"Kanban_id"},
        {L"CellData;#6;Seq", L"6"},
        {L"CellData;#2;#1", L"K2"},
        {L"CellData;#9;Seq", L""},
        {L"CellData;#1;#0", L""}, // the indicator column has no text
        {L"RowCount", L"6"},
        {L"ColCount", L"2"},
        {L"Columns.ITEMS[1].FieldName", L"SEQNO"},
        {L"Columns.ITEMS[7].FieldName", L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Read(*grid, c.Path, found), c.Value) << c.Path;
        EXPECT_EQ(Current(), 4) << c.Path;
    }
    // Writing the table goes through all six records and still leaves record 4 current.
    EXPECT_EQ(Read(*grid, L"TableContent;grid.txt", found), L"True");
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(ReadOutput("grid.txt"), "Kanban_id\tSeq\nK1\t1\nK2\t2\nK3\t3\nK4\t4\nK5\t5\nK6\t6\n");

    // A row by number measures the row that shows that record, by a column's number or its title,
    // and leaves the current record where it was: it is the one the window's OK applies to.
    const TRect second = grid->CellRect(2, grid->TitleOffset() + 1);
    const String secondText = std::to_wstring(second.Left) + L";" + std::to_wstring(second.Top) + L";" +
                              std::to_wstring(second.Right) + L";" + std::to_wstring(second.Bottom) + L";;";
    for (const wchar_t* path : {L"CellRect;#2;Seq", L"CellRect;#2;#2"})
    {
        EXPECT_EQ(Read(*grid, path, found), secondText) << path;
        EXPECT_EQ(Current(), 4) << path;
        EXPECT_EQ(Read(*grid, L"SelectedCell", found), L"#4;Kanban_id;;") << path;
    }
    // Takes the top, the number after the first semicolon of the rectangle's text, so that record
    // 6 can be shown to lie below record 1.
    const auto top = [&](const wchar_t* prmPath)
    {
        const String rect = Read(*grid, prmPath, found);
        return std::stoi(rect.substr(rect.find(L';') + 1));
    };
    EXPECT_GT(top(L"CellRect;#6;Seq"), top(L"CellRect;#1;Seq"));
    EXPECT_EQ(Current(), 4);

    // A grid too low for every record: the records out of view have no cell, and none is moved to.
    grid->SetBounds(0, 0, 300, 80);
    int outOfView = 0;
    for (int record = 1; record <= 6; ++record)
    {
        const String path = L"CellRect;#" + std::to_wstring(record) + L";Seq";
        const String rect = Read(*grid, path, found);
        outOfView += rect == L"0;0;0;0;;" ? 1 : 0;
        EXPECT_EQ(Current(), 4) << StringToUtf8(path);
        if (record == 4)
        {
            EXPECT_NE(rect, L"0;0;0;0;;") << "the current record is in view";
        }
    }
    EXPECT_GT(outOfView, 0);
}

TEST_F(AgentTest, BarChartThroughTheAgent)
{
    auto* chart = new TKVBarTree(form);
    chart->SetParent(form);
    chart->SetBounds(0, 0, 380, 250);
    int told = 0;
    chart->OnTagChange = [&told](TObject*) { ++told; };
    // The bar's LastSelectedKanban reads as its date text, then "/", then its Kind.
    TKVBarNode* bar = chart->AddOneTimeBar(46371, 5, 1, 1, nullptr);
    chart->Select(bar, false);
    bool found = false;
    EXPECT_EQ(Read(*chart, L"LastSelectedKanban", found),
              DateToStr(46371) + L"/" + std::to_wstring(bar->Kind));
    // Validating reads the result of the OnValidating handler, which is False when no handler is
    // set.
    EXPECT_EQ(Read(*chart, L"Validating", found), L"False");
    chart->OnValidating = [](TObject*, bool& result) { result = true; };
    EXPECT_EQ(Read(*chart, L"Validating", found), L"True");

    // Writing Tag through the agent also calls OnTagChange once, so told goes to 1.
    block.Request("Tag\t3");
    EXPECT_EQ(server->HandleMessage(MsgSetValue, chart->Handle(), 0), 1);
    EXPECT_EQ(block.Text(), "Succeeded");
    EXPECT_EQ(chart->GetTag(), 3);
    EXPECT_EQ(told, 1) << "the chart tells its owner";
}

namespace
{
// No window of the client edits grid cells in place; a fixture of the editor's class name.
class TDBGridInplaceEdit : public TEdit
{
    VCL_CLASS(TDBGridInplaceEdit, TEdit)
    using TEdit::TEdit;
};
} // namespace

TEST_F(AgentTest, CellEditorRecordsChangedTextsAndClicks)
{
    auto* grid = TitledGrid(*form);
    auto* editor = new TDBGridInplaceEdit(form);
    editor->SetParent(grid);
    editor->SetText(L"12");
    bool found = false;
    // The editor is named after its grid, "Cells", with ".Cell" added.
    EXPECT_EQ(Read(*editor, L"MercTag", found), L"Cells.Cell");
    EXPECT_EQ(Read(*editor, L"MercDesc", found),
              L"{class: object,MSW_class: TDBGridInplaceEdit,dlph_parent: Cells,tag: \"Cells.Cell\"}");
    const auto record = [&](int prmMessage, std::int64_t prmPoint = 0)
    {
        return Read(*editor,
                    L"Recording;;" + std::to_wstring(prmMessage) + L";0;" + std::to_wstring(prmPoint), found);
    };
    // Message 7 followed by message 8 with the text unchanged records nothing. After the text
    // changes from 12 to 15 between them, message 8 records the new text.
    EXPECT_EQ(record(7), L"");
    EXPECT_EQ(record(8), L"") << "left unchanged";
    EXPECT_EQ(record(7), L"");
    editor->SetText(L"15");
    EXPECT_EQ(record(8), L"dlph_edit_set (\"%m\",\"15\")");
    // Message 514 with a point records a click at that point, here (3, 4).
    EXPECT_EQ(record(514, PointParam(3, 4)), L"obj_mouse_click (\"%m\", 3, 4)");
}

namespace
{
// The pick list and lookup controls exist in no window of the client: fixtures of their class
// names publishing what the adapters read.
class TPopupListbox : public TWinControl
{
    VCL_CLASS(TPopupListbox, TWinControl)
    using TWinControl::TWinControl;
    // Published as the object property Items, which the pick-list adapter reads.
    TStringList Items;
};

class TDBLookupComboBox : public TWinControl
{
    VCL_CLASS(TDBLookupComboBox, TWinControl)
    using TWinControl::TWinControl;
    String Text;
    TDataSource* ListSource = nullptr;
};

class TPopupDataList : public TWinControl
{
    VCL_CLASS(TPopupDataList, TWinControl)
    using TWinControl::TWinControl;
};

class TDBLookupListBox : public TWinControl
{
    VCL_CLASS(TDBLookupListBox, TWinControl)
    using TWinControl::TWinControl;
    String SelectedItem;
};

void RegisterListFixtures()
{
    // ItemHeight is fixed at 16, so item n (counted from 1) starts at y = 16 × (n − 1) in the
    // list's client area.
    TPropsOf<TPopupListbox>()
        .Object(L"Items", [](TPopupListbox& l) -> TObject* { return &l.Items; })
        .Int(L"ItemHeight", [](TPopupListbox&) { return 16; })
        .Register();
    TPropsOf<TDBLookupComboBox>()
        .Text(L"Text", [](TDBLookupComboBox& c) { return c.Text; })
        .Object(L"ListSource", [](TDBLookupComboBox& c) -> TObject* { return c.ListSource; })
        .Register();
    TPropsOf<TDBLookupListBox>()
        .Text(L"SelectedItem", [](TDBLookupListBox& l) { return l.SelectedItem; })
        .Register();
}
} // namespace

TEST_F(AgentTest, PickListNamesItsEditorAndItsItems)
{
    RegisterListFixtures();
    TStringGrid* grid = TitledGrid(*form);
    auto* editor = new TDBGridInplaceEdit(form);
    editor->SetParent(grid);
    auto* list = new TPopupListbox(editor); // owned by the editor, as a pick list is
    list->SetParent(form);
    list->SetBounds(20, 30, 80, 64);
    list->Items.Add(L"Red");
    list->Items.Add(L"Green");
    bool found = false;
    // The list is owned by the editor, so it reports the editor's description and the editor's
    // handle.
    EXPECT_EQ(Read(*list, L"MercDesc", found), Read(*editor, L"MercDesc", found));
    EXPECT_EQ(Read(*list, L"MercHandle", found), std::to_wstring(editor->Handle()));
    // At y 20, 20 / 16 = 1 gives the second item, Green. At y 50 the index is 3, past the two
    // items, so the name is empty.
    EXPECT_EQ(Read(*list, L"Recording;;513;0;" + std::to_wstring(PointParam(5, 20)), found),
              L"dlph_list_select_item (\"%m\",\"Green\")");
    EXPECT_EQ(Read(*list, L"Recording;;513;0;" + std::to_wstring(PointParam(5, 50)), found),
              L"dlph_list_select_item (\"%m\",\"\")");
    const TPoint green = list->ClientToScreen(TPoint{0, 16});
    const String greenText = std::to_wstring(green.X) + L";" + std::to_wstring(green.Y);
    // The point is the item's top-left corner in screen coordinates, and it can be asked for by
    // number or by text. An unknown item gives "0;0".
    EXPECT_EQ(Read(*list, L"ItemPoint;#2", found), greenText);
    EXPECT_EQ(Read(*list, L"ItemPoint;Green", found), greenText);
    EXPECT_EQ(Read(*list, L"ItemPoint;Blue", found), L"0;0");
}

TEST_F(AgentTest, LookupBoxesGiveTheirTextsEndOfDataAndHandle)
{
    RegisterListFixtures();
    auto* combo = new TDBLookupComboBox(form);
    combo->SetParent(form);
    combo->Text = L"K7";
    bool found = false;
    EXPECT_EQ(Read(*combo, L"Text", found), L"K7");
    // Without a list source, MercEOF reads False.
    EXPECT_EQ(Read(*combo, L"MercEOF", found), L"False") << "no list source";

    auto* drop = new TPopupDataList(form);
    drop->SetParent(form);
    auto* list = new TDBLookupListBox(drop);
    list->SetParent(drop);
    list->SelectedItem = L"Blue";
    EXPECT_EQ(Read(*list, L"Text", found), L"Blue");
    // A list box inside a TPopupDataList reports the drop-down's handle, its Text is SelectedItem,
    // and a recorded 514 selects that item. A list box on its own reports its own handle.
    EXPECT_EQ(Read(*list, L"MercHandle", found), std::to_wstring(drop->Handle()));
    EXPECT_EQ(Read(*list, L"Recording;;514;0;0", found), L"dlph_list_select_item (\"%m\",\"Blue\")");
    auto* alone = new TDBLookupListBox(form);
    alone->SetParent(form);
    EXPECT_EQ(Read(*alone, L"MercHandle", found), std::to_wstring(alone->Handle()));
    String description;
    ProxyOf(*alone)->Describe(description);
    // Text closes the description, which ends in ";;".
    EXPECT_NE(description.find(L";Text;;"), String::npos) << description;
}

namespace
{
// A block name of this test process's own, so that these cases never meet the tools of other tests.
std::string PrivateBlockName()
{
    // The process id in the name keeps each run's block separate.
    return "/KVTestAgent_block_" + std::to_string(getpid());
}
} // namespace

TEST(AgentToolBlock, ASecondToolWaitsForTheFirstAndThenTakesAFreshBlock)
{
    const std::string name = PrivateBlockName();
    auto first = std::make_unique<TAgentToolBlock>(name);
    first->Request("the first tool's request");
    std::atomic<bool> taken{false};
    std::string seen = "unset";
    // The second tool blocks in its constructor while the first holds the block. The 200 ms wait
    // shows it has not got through, and resetting the first lets it continue.
    std::thread second(
        [&]
        {
            TAgentToolBlock block(name);
            seen = block.Text();
            taken = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(taken) << "the first tool holds the block";
    first.reset();
    second.join();
    EXPECT_TRUE(taken);
    // The first tool removed its block when it was destroyed, so the second made a new, empty one.
    EXPECT_EQ(seen, "") << "the first tool removed its block; the second one made a new one";
    struct stat info
    {
    };
    // On Linux, POSIX shared memory appears under /dev/shm, so a failed stat shows the block was
    // removed.
    EXPECT_NE(stat(("/dev/shm" + name).c_str(), &info), 0) << "each tool removes its block when done";
}

TEST(AgentToolBlock, ABlockOfAnotherUserIsRefusedNamingItsOwner)
{
    if (getuid() != 0)
    {
        GTEST_SKIP() << "only a superuser test can make a block of another user";
    }
    const std::string name = PrivateBlockName();
    // Any block left from an earlier run is removed, so that the O_EXCL create below succeeds.
    shm_unlink(name.c_str());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The block is handed to uid 65534, so the tool finds it owned by someone else.
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    close(fd);
    const passwd* user = getpwuid(65534);
    // The error names the owner by user name, or by "?" when the uid has no entry, followed by the
    // uid.
    const std::string owner = "user " + std::string(user != nullptr ? user->pw_name : "?") + " (uid 65534)";
    try
    {
        TAgentToolBlock block(name);
        ADD_FAILURE() << "the block of uid 65534 was taken";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("the shared block " + name + " belongs to " + owner),
                  std::string::npos)
            << error.what();
    }
    struct stat info
    {
    };
    // A refused block is left in place, so it is removed here.
    EXPECT_EQ(stat(("/dev/shm" + name).c_str(), &info), 0) << "the other user's block stays";
    shm_unlink(name.c_str());
}
