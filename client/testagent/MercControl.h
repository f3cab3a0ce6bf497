#pragma once
// The test agent's view of one control for one request. The proxy reads and writes the control's
// published properties along a dotted path ("Font.Style.fsBold", "PARENT.Caption",
// "CONTROL[0].Name"), turns values into texts, and lets adapters add computed properties for the
// controls they know. A request path may carry up to ten arguments after ";".
//
// Failures come back as results, never as exceptions: a property that does not exist reads empty
// and not found, types as an empty name, writes with no echo. A write is echoed only once the
// target really took the value.
#include "vcl/controls/TControl.h"

#include <functional>
#include <vector>

struct TPropInfo;

class TMercControl : public TControl
{
    VCL_CLASS(TMercControl, TControl)

    explicit TMercControl(TComponent* prmOwner);

    static constexpr int MaxParams = 10;
    // Marks a text that did not convert (a real -999 counts as a failure too).
    static constexpr int NoNumber = -999;

    TObject* Target = nullptr;
    int PropKind = 0;
    // [0] the property last navigated to; [1]..[10] the request's arguments.
    String Params[MaxParams + 1];

    // A named child of prmObject that the adapter knows; nullptr here.
    virtual TObject* FindChild(TObject* prmObject, const String& prmName);
    virtual void GetValue(String prmPath, bool& prmFound, String& prmValue);
    virtual void SetValue(String prmPath, const String& prmValueText, String& prmEcho);
    virtual void GetPropertyType(const String& prmPath, String& prmTypeName);
    // Properties the adapter computes, for the description: their count and names, each followed
    // by ";".
    virtual void GetExtraProperties(int& prmCount, String& prmNames);
    virtual void GetMercTag(String& prmTag);

    void Attach(TObject* prmControl);
    // Moves the arguments after the first ";" into Params[1..10]; the path keeps what is before it.
    void SplitParams(String& prmPath);
    void ReadProperty(TObject* prmObject, String prmPath, String& prmValue, bool& prmFound);
    // Whether prmObject has the property at all; prmEcho is the value once it has been written.
    bool WriteProperty(TObject* prmObject, String prmPath, const String& prmValueText, String& prmEcho);
    void TypeNameOf(TObject* prmObject, const String& prmPath, String& prmTypeName);
    TObject* FindChildControl(TObject* prmObject, String prmName);
    // Names read on the target only, never on the proxy.
    static bool IsTargetOnlyName(const String& prmName);
    bool NavigateTo(const String& prmPath);
    void Describe(String& prmText);
    void ListProperties(TObject* prmObject, int& prmCount, String& prmNames);
    void ListSetMembers(TObject* prmObject, const String& prmPropertyName, String& prmText);
    void SetMemberText(const TPropInfo& prmProperty, TObject* prmObject, const String& prmMemberName,
                       String& prmText);
    static int IntArg(const String& prmText);
    static double FloatArg(const String& prmText);
    // Message number, WParam and LParam from Params[2..4]; false when WParam or LParam is no number.
    bool ParseMessageParams(int& prmMsg, int& prmWParam, int& prmLParam);

protected:
    // A property the proxy's own class publishes (an adapter's computed ones); the control
    // properties the proxy inherits take no part, so that "Tag" or "Name" always mean the
    // target's.
    const TPropInfo* OwnProperty(const String& prmName) const;
};

// Gives a proxy for a control it answers for, else leaves prmProxy nullptr.
using TMercProxyFactory = std::function<void(TControl* Control, TMercControl*& Proxy)>;

class TMercUnitManger
{
public:
    static constexpr int MaxFactories = 10;

    // An eleventh registration is ignored.
    void RegisterFactory(TMercProxyFactory prmFactory);
    int FactoryCount() const { return static_cast<int>(factories_.size()); }
    // The control's class or one of its ancestors has that name, ignoring case.
    static bool InheritsFromName(const TObject* prmControl, const String& prmClassName);
    // The first factory's proxy, else a plain TMercControl; owned by the application.
    void CreateProxy(TControl* prmControl, TMercControl*& prmProxy);

private:
    std::vector<TMercProxyFactory> factories_;
};

// The one manager; its first use registers the property tables of the layer and of the proxy.
TMercUnitManger& MercUnitManager();
