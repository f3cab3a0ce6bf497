#pragma once
// The test-server window: the outside GUI test tool's way into the client. It exists only when the
// client was started with "/TestAgent". Its caption, "FormTstSrvr3_<process id in lower-case
// hex>", is also the name of the local socket the tool connects to. A request names a windowed
// control by its handle; the request text and the answer travel in the shared block the tool makes
// for this client, "/DLPH2WR_IO_PARAM.<process id in lower-case hex>". While
// it exists, message boxes are windows that the tool lists and that wait for one of their buttons.
#include "vcl/forms/TForm.h"

#include <cstdint>
#include <memory>

class TAgentChannel;
class TAgentMapping;
class TDialogService;
class TMercControl;

constexpr int WM_TSTSRVR_GETVALUE = 0x052D;
constexpr int WM_TSTSRVR_DESCRIBE = 0x052E;
constexpr int WM_TSTSRVR_GETTYPE = 0x052F;
constexpr int WM_TSTSRVR_SETVALUE = 0x0530;

class TFormTstSrvr2 : public TForm
{
    VCL_CLASS(TFormTstSrvr2, TForm)

    explicit TFormTstSrvr2(TComponent* prmOwner);
    ~TFormTstSrvr2() override;

    static String CaptionFor(unsigned prmProcessId);

    bool OpenMapping();
    void CloseMapping();
    String ReadRequest();
    void ClearRequest();
    void WriteAnswer(const String& prmText, bool prmFlag);
    // A proxy attached to the client's windowed control of that handle; nullptr for none. The
    // caller frees it.
    TMercControl* ProxyForHandle(std::int64_t prmHandle);

    int WmTstSrvrGetValue(std::int64_t prmWParam);
    int WmTstSrvrDescribe(std::int64_t prmWParam);
    int WmTstSrvrGetType(std::int64_t prmWParam);
    int WmTstSrvrSetValue(std::int64_t prmWParam);
    // One request as it comes from the endpoint.
    int HandleMessage(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t prmLParam);

    // The socket's path.
    std::string EndpointPath() const;

protected:
    void Created() override;

private:
    // The request, and a proxy for the handle; false when the request is empty (unless allowed)
    // or the handle is no control of the client.
    bool TakeRequest(std::int64_t prmWParam, bool prmEmptyAllowed, String& prmRequest,
                     std::unique_ptr<TMercControl>& prmProxy);

    std::unique_ptr<TAgentMapping> mapping_;
    std::unique_ptr<TAgentChannel> channel_;
    // The message boxes' service before the agent's, put back when the agent goes.
    std::unique_ptr<TDialogService> previousDialogs_;
};

// Whether the command line asks for the agent ("/TestAgent", any case).
bool TestAgentRequested();
// Creates the test-server window when it was asked for; nullptr otherwise.
TFormTstSrvr2* StartTestAgentIfRequested();
