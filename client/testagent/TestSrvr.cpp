/*
 * Runs the hidden agent form that answers the test tool. Messages arrive on a channel named by the
 * form's caption, and each request kind goes to its own handler. A handler reads the request text
 * from a shared mapping and builds a proxy for the control whose handle came as wparam. It then
 * clears the request and writes the answer back to the mapping. Every read, clear and write opens
 * the mapping and closes it again.
 */
#include "testagent/TestSrvr.h"

#include "testagent/MercControl.h"
#include "testagent/MercCustControl.h"

#include "vcl/controls/TWinControl.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/forms/FormDialogService.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TAgentChannel.h"
#include "vcl/forms/TAgentMapping.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/Program.h"

#include <cwchar>
#include <unistd.h>

namespace
{
// The mapping is opened for each access and closed after it, as the tool expects.
class TMappingAccess
{
public:
    // Close runs in the destructor whether Open succeeded or not.
    explicit TMappingAccess(TFormTstSrvr2& prmForm) : form_(prmForm), open_(prmForm.OpenMapping()) {}
    ~TMappingAccess() { form_.CloseMapping(); }
    TMappingAccess(const TMappingAccess&) = delete;
    TMappingAccess& operator=(const TMappingAccess&) = delete;
    bool IsOpen() const { return open_; }

private:
    TFormTstSrvr2& form_;
    bool open_;
};
} // namespace

TFormTstSrvr2::TFormTstSrvr2(TComponent* prmOwner)
    : TForm(prmOwner), mapping_(std::make_unique<TAgentMapping>(
                           AgentProtocol::SharedMemoryNameFor(static_cast<unsigned>(getpid()))))
{
    SetName(L"FormTstSrvr2");
    SetCaption(CaptionFor(static_cast<unsigned>(getpid())));
    // The negative top puts the small window out of view above the screen.
    SetBounds(0, -500, 120, 40);
}

TFormTstSrvr2::~TFormTstSrvr2()
{
    // Restores the dialog service that Created replaced.
    if (previousDialogs_)
    {
        SetDialogService(std::move(previousDialogs_));
    }
}

void TFormTstSrvr2::Created()
{
    // The adapters are registered before the channel exists, so no message can arrive ahead of
    // them.
    TForm::Created();
    StartMercCustControl();
    channel_ =
        std::make_unique<TAgentChannel>(Caption(), [this](std::uint32_t m, std::int64_t w, std::int64_t l)
                                        { return HandleMessage(m, w, l); });
    // A message box waits, listed, until the tool presses one of its buttons, also in an unattended
    // run, where it would otherwise answer with its default at once. The input query stays as the
    // service before had it.
    TDialogService& inputQueries = DialogService();
    previousDialogs_ = SetDialogService(std::make_unique<FormDialogService>(inputQueries));
    // Shown once so that the window exists, then hidden where it is.
    Show();
    Hide();
}

String TFormTstSrvr2::CaptionFor(unsigned prmProcessId)
{
    wchar_t text[32];
    // Example: process id 255 gives "FormTstSrvr3_ff", in lower-case hex.
    std::swprintf(text, 32, L"FormTstSrvr3_%x", prmProcessId);
    return text;
}

std::string TFormTstSrvr2::EndpointPath() const
{
    return channel_ ? channel_->Path() : std::string();
}

bool TFormTstSrvr2::OpenMapping()
{
    return mapping_->Open();
}

void TFormTstSrvr2::CloseMapping()
{
    mapping_->Close();
}

String TFormTstSrvr2::ReadRequest()
{
    TMappingAccess access(*this);
    return mapping_->ReadText();
}

void TFormTstSrvr2::ClearRequest()
{
    TMappingAccess access(*this);
    mapping_->Clear();
}

void TFormTstSrvr2::WriteAnswer(const String& prmText, bool prmFlag)
{
    TMappingAccess access(*this);
    mapping_->WriteAnswer(prmText, prmFlag);
}

TMercControl* TFormTstSrvr2::ProxyForHandle(std::int64_t prmHandle)
{
    // Handles outside 1 to INT32_MAX are refused before the narrowing to int.
    if (prmHandle <= 0 || prmHandle > INT32_MAX)
    {
        return nullptr;
    }
    TWinControl* control = FindControl(static_cast<int>(prmHandle));
    if (control == nullptr)
    {
        return nullptr;
    }
    TMercControl* proxy = nullptr;
    // The caller takes ownership of the attached proxy.
    MercUnitManager().CreateProxy(control, proxy);
    proxy->Attach(control);
    return proxy;
}

bool TFormTstSrvr2::TakeRequest(std::int64_t prmWParam, bool prmEmptyAllowed, String& prmRequest,
                                std::unique_ptr<TMercControl>& prmProxy)
{
    // An empty request fails unless allowed, and so does a missing proxy; neither case clears the
    // request from the mapping.
    prmRequest = ReadRequest();
    if (prmRequest.empty() && !prmEmptyAllowed)
    {
        return false;
    }
    prmProxy.reset(ProxyForHandle(prmWParam));
    return prmProxy != nullptr;
}

int TFormTstSrvr2::WmTstSrvrGetValue(std::int64_t prmWParam)
{
    String request;
    std::unique_ptr<TMercControl> proxy;
    if (!TakeRequest(prmWParam, false, request, proxy))
    {
        return 0;
    }
    bool found = false;
    String value;
    proxy->GetValue(request, found, value);
    // The request is cleared only after GetValue has used it; found becomes the answer's flag.
    ClearRequest();
    WriteAnswer(value, found);
    return 1;
}

int TFormTstSrvr2::WmTstSrvrDescribe(std::int64_t prmWParam)
{
    String request;
    std::unique_ptr<TMercControl> proxy;
    if (!TakeRequest(prmWParam, true, request, proxy))
    {
        return 0;
    }
    // An empty request describes the control itself; otherwise the path is followed first, and
    // nothing is written if navigation fails.
    ClearRequest();
    if (request.empty() || proxy->NavigateTo(request))
    {
        String text;
        proxy->Describe(text);
        WriteAnswer(text, true);
    }
    return 1;
}

int TFormTstSrvr2::WmTstSrvrGetType(std::int64_t prmWParam)
{
    String request;
    std::unique_ptr<TMercControl> proxy;
    if (!TakeRequest(prmWParam, false, request, proxy))
    {
        return 0;
    }
    ClearRequest();
    String type;
    proxy->GetPropertyType(request, type);
    // The type is written with the flag set even when it is empty.
    WriteAnswer(type, true);
    return 1;
}

int TFormTstSrvr2::WmTstSrvrSetValue(std::int64_t prmWParam)
{
    const String request = ReadRequest();
    // Example: "Text\tabc" gives path "Text" and value "abc", split at the first tab; without a
    // tab nothing is cleared.
    const std::size_t tab = request.find(L'\t');
    if (request.empty() || tab == String::npos)
    {
        return 0;
    }
    const String path = request.substr(0, tab);
    const String value = request.substr(tab + 1);
    ClearRequest();
    std::unique_ptr<TMercControl> proxy(ProxyForHandle(prmWParam));
    if (proxy)
    {
        String echo;
        proxy->SetValue(path, value, echo);
        // "Succeeded" is written only when the proxy echoes the same non-empty value; otherwise no
        // answer is written, yet 1 is still returned.
        if (echo == value && !echo.empty())
        {
            WriteAnswer(L"Succeeded", true);
        }
    }
    return 1;
}

// No handler uses lparam; unknown messages give 0.
int TFormTstSrvr2::HandleMessage(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t)
{
    switch (prmMessage)
    {
    case WM_TSTSRVR_GETVALUE:
        return WmTstSrvrGetValue(prmWParam);
    case WM_TSTSRVR_DESCRIBE:
        return WmTstSrvrDescribe(prmWParam);
    case WM_TSTSRVR_GETTYPE:
        return WmTstSrvrGetType(prmWParam);
    case WM_TSTSRVR_SETVALUE:
        return WmTstSrvrSetValue(prmWParam);
    default:
        return 0;
    }
}

bool TestAgentRequested()
{
    for (int i = 1; i <= ParamCount(); ++i)
    {
        // Any argument matches, compared case-insensitively.
        if (AnsiSameText(ParamStr(i), L"/TestAgent"))
        {
            return true;
        }
    }
    return false;
}

TFormTstSrvr2* StartTestAgentIfRequested()
{
    // The form is created with Application as its owner; without the switch no form is created.
    return TestAgentRequested() ? Forms::Create<TFormTstSrvr2>(Application) : nullptr;
}
