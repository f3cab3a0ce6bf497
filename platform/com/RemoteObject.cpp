/*
 * Sends calls on a remote object over its client channel and turns the answer back into COM
 * results. Call checks arguments against a method's description and sends in, out and in-out
 * parameters; Invoke sends every argument as an in value by dispatch id. Both build the request in
 * the thread's buffer and pass it to Exchange. Exchange sends the frame, reads the reply, wraps
 * returned objects as RemoteDispatch proxies on the same channel, and sets or clears the thread's
 * error information.
 */
#include "com/RemoteObject.h"

#include "com/ErrorInfo.h"
#include "com/RemoteDispatch.h"

namespace
{

// Frames are built and read in buffers the thread keeps, so long texts cost no new memory each call.
constexpr size_t kKeptAnswerBuffer = 16u << 20;

std::string& RequestBuffer()
{
    thread_local std::string request;
    return request;
}

} // namespace

uint16_t DispatchFlagsFor(MemberKind kind)
{
    switch (kind)
    {
    case MemberKind::Method:
        return DISPATCH_METHOD;
    case MemberKind::PropertyGet:
        return DISPATCH_PROPERTYGET;
    case MemberKind::PropertyPut:
        return DISPATCH_PROPERTYPUT;
    }
    return DISPATCH_METHOD;
}

HRESULT StoreThroughReference(const VARIANTARG& target, Variant& value, bool inOut)
{
    // A VARIANT reference takes the whole value: for in-out the caller's old content is cleared
    // first, while for out the slot is simply overwritten.
    if (target.vt == (VT_BYREF | VT_VARIANT))
    {
        if (inOut)
        {
            VariantClear(target.pvarVal);
        }
        *target.pvarVal = value.Detach();
        return S_OK;
    }
    const auto type = static_cast<VARTYPE>(target.vt & ~VT_BYREF);
    if (value.vt != type && FAILED(value.ChangeType(type)))
    {
        return DISP_E_TYPEMISMATCH;
    }
    switch (type)
    {
    case VT_I2:
    // VARIANT_BOOL is 16 bits like I2, and DATE is a double like R8, so they share those slots.
    case VT_BOOL:
        *target.piVal = value.iVal;
        break;
    case VT_I4:
        *target.plVal = value.lVal;
        break;
    case VT_R4:
        *target.pfltVal = value.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        *target.pdblVal = value.dblVal;
        break;
    case VT_BSTR:
        if (inOut)
        {
            // The caller's old string is freed only for in-out; detaching hands the new one to the
            // caller.
            SysFreeString(*target.pbstrVal);
        }
        *target.pbstrVal = value.Detach().bstrVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

HRESULT RemoteObject::Call(const MethodInfo& method, uint16_t flags, VARIANTARG* args, uint32_t count,
                           VARIANT* result, bool* ran)
{
    *ran = false;
    if (count != method.ArgumentCount())
    {
        return DISP_E_BADPARAMCOUNT;
    }
    // The server is asked for a result only when the caller has somewhere to put it and the method
    // returns one.
    const bool wantsResult = result != nullptr && method.HasRetval();
    // The request carries the object id, member id, flags, result wanted and count. Then, for each
    // argument, it holds its direction, the declared type for out and in-out, and the value except
    // for pure out.
    WireWriter out(std::move(RequestBuffer()));
    out.U32(id_);
    out.I32(method.id);
    out.U16(flags);
    out.U8(wantsResult ? 1 : 0);
    out.U16(static_cast<uint16_t>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParamInfo& param = method.params[i];
        const VARIANTARG& arg = args[i];
        Variant value;
        if (param.direction == ParamDirection::In || param.direction == ParamDirection::InOut)
        {
            const HRESULT hr = VariantCopyInd(&value, &arg);
            if (FAILED(hr))
            {
                return hr;
            }
        }
        if (param.direction == ParamDirection::In)
        {
            out.U8(static_cast<uint8_t>(WireDirection::In));
        }
        else
        {
            // Out and in-out arguments must be a reference to the declared type or to a VARIANT,
            // since the answer is stored back through it.
            if (arg.vt != (VT_BYREF | param.type) && arg.vt != (VT_BYREF | VT_VARIANT))
            {
                return DISP_E_TYPEMISMATCH;
            }
            out.U8(static_cast<uint8_t>(param.direction == ParamDirection::Out ? WireDirection::Out
                                                                               : WireDirection::InOut));
            out.U16(param.type);
        }
        if (param.direction != ParamDirection::Out && FAILED(out.Value(value)))
        {
            return DISP_E_BADVARTYPE;
        }
    }
    uint16_t expected = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        expected += method.params[i].direction != ParamDirection::In ? 1 : 0;
    }
    std::vector<Variant> values;
    const HRESULT hr = Exchange(out, expected, &values, wantsResult ? result : nullptr, ran);
    size_t next = 0;
    // Nothing is stored back when the reply brought no values, including after a failed exchange;
    // values are matched in parameter order.
    for (uint32_t i = 0; i < count && !values.empty(); ++i)
    {
        const ParamDirection direction = method.params[i].direction;
        if (direction != ParamDirection::In)
        {
            StoreThroughReference(args[i], values[next++], direction == ParamDirection::InOut);
        }
    }
    return hr;
}

HRESULT RemoteObject::Invoke(DISPID id, uint16_t flags, const VARIANTARG* args, uint32_t count,
                             VARIANT* result, bool* ran)
{
    *ran = false;
    if (count > kMaxArguments)
    {
        return DISP_E_BADPARAMCOUNT;
    }
    WireWriter out(std::move(RequestBuffer()));
    out.U32(id_);
    out.I32(id);
    out.U16(flags);
    out.U8(result != nullptr ? 1 : 0);
    out.U16(static_cast<uint16_t>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        Variant value;
        // Every argument is dereferenced and sent as an in value, so nothing is written back and
        // the reply must carry no out values.
        HRESULT hr = VariantCopyInd(&value, &args[i]);
        out.U8(static_cast<uint8_t>(WireDirection::In));
        if (FAILED(hr) || FAILED(out.Value(value)))
        {
            return DISP_E_BADVARTYPE;
        }
    }
    std::vector<Variant> values;
    return Exchange(out, 0, &values, result, ran);
}

HRESULT RemoteObject::Exchange(WireWriter& out, uint16_t expected, std::vector<Variant>* values,
                               VARIANT* result, bool* ran)
{
    // Checked before framing, so an oversized request is never sent.
    if (out.BodySize() > kMaxFrameBody)
    {
        return E_OUTOFMEMORY;
    }
    thread_local std::string body;
    // The buffer is kept for the next answer while it is short; a long answer's goes with it.
    struct Shed
    {
        ~Shed()
        {
            if (body.capacity() > kKeptAnswerBuffer)
            {
                std::string().swap(body);
            }
        }
    } shed;
    std::string& request = RequestBuffer();
    // The finished frame is kept in the thread's request buffer, which the next WireWriter starts
    // from.
    request = out.Finish(FrameType::Call);
    // Nothing of an earlier call goes with this one; a refusal of the channel leaves its own.
    SetErrorInfo(0, nullptr);
    HRESULT hr = channel_->Exchange(request, FrameType::Reply, &body);
    if (FAILED(hr))
    {
        return hr;
    }
    const std::shared_ptr<ClientChannel> channel = channel_;
    // Each object id in the answer becomes a RemoteDispatch proxy, with one reference, on this
    // same channel.
    const WireImporter importer = [&channel](uint32_t object, VARIANT* value)
    {
        value->pdispVal = RemoteDispatch::Make(std::make_shared<RemoteObject>(channel, object, false));
        return true;
    };
    WireReader in(body);
    in.SetImporter(&importer);
    // The reply holds the HRESULT, the ran flag, the out value count and values, a result flag and
    // value, then an error flag and details.
    hr = in.I32();
    *ran = in.U8() != 0;
    const uint16_t outs = in.U16();
    values->resize(outs);
    for (Variant& value : *values)
    {
        in.Value(&value);
    }
    Variant returned;
    const bool hasResult = in.U8() != 0;
    if (hasResult)
    {
        in.Value(&returned);
    }
    std::optional<ErrorDetails> error;
    if (in.U8() != 0)
    {
        error.emplace();
        error->guid = in.Guid();
        error->source = in.Text();
        error->description = in.Text();
        error->helpFile = in.Text();
        error->helpContext = in.U32();
    }
    // The whole reply is read before this check, so a short, overlong or mismatched reply gives
    // the caller no values, no result and no error details. An outs of zero is accepted even when
    // out values were expected.
    if (!in.Complete() || (outs != 0 && outs != expected))
    {
        values->clear();
        SetErrorInfo(0, nullptr);
        return RPC_E_DISCONNECTED; // the server does not speak this protocol; its answer is not used
    }
    if (result != nullptr && hasResult)
    {
        // The caller's previous result is cleared before the returned value is moved in.
        VariantClear(result);
        *result = returned.Detach();
    }
    if (error)
    {
        SetErrorDetails(*error);
    }
    else
    {
        SetErrorInfo(0, nullptr);
    }
    return hr;
}
