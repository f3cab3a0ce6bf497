/*
 * Encodes and decodes the bodies of remoting frames, every number least significant byte first,
 * whatever the host's byte order. WireWriter appends to a string that starts with kFrameHeader
 * zero bytes, which Finish later fills with the length and type. Long BSTRs taken by Keep stay out
 * of that string: each is listed in kept_ with its offset and counted in keptBytes_, and such a
 * frame must go out through FinishFrame. WireReader walks a string_view through Take, and the
 * first short read fails it for good. Optional exporter and importer callbacks turn IDispatch
 * pointers into connection ids and back.
 */
#include "com/Wire.h"

#include "base/Utf.h"
#include "com/WireFrame.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool IsWireReferenceType(VARTYPE type)
{
    // VT_EMPTY and VT_NULL are left out because a reference to them would carry no value;
    // VT_VARIANT is let in so a reference can point at a whole VARIANT.
    return type == VT_VARIANT || (IsValueType(type) && type != VT_EMPTY && type != VT_NULL);
}

WireWriter::WireWriter() : bytes_(kFrameHeader, '\0') {}

namespace
{

// A text at least this long travels from where it is instead of being copied into the frame.
constexpr unsigned kKeptUnits = 32 * 1024;

} // namespace

WireWriter::WireWriter(std::string recycled) : bytes_(std::move(recycled))
{
    // assign replaces the recycled contents with the zeroed header slot but keeps the string's
    // capacity.
    bytes_.assign(kFrameHeader, '\0');
}

void WireWriter::U16(uint16_t value)
{
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void WireWriter::U32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        U8(static_cast<uint8_t>(value >> shift));
    }
}

void WireWriter::U64(uint64_t value)
{
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void WireWriter::Guid(const GUID& guid)
{
    U32(guid.Data1);
    U16(guid.Data2);
    U16(guid.Data3);
    Bytes(guid.Data4, sizeof guid.Data4);
}

void WireWriter::Utf8(std::string_view text)
{
    U16(static_cast<uint16_t>(text.size()));
    Bytes(text.data(), text.size());
}

namespace
{

// Writes the u32 unit count and then the units. On a little-endian host a char16_t array already
// has the wire's byte order, so one Bytes call copies it all; other hosts write unit by unit.
void WriteUnits(WireWriter& out, const char16_t* units, uint32_t count)
{
    out.U32(count);
    out.Reserve(size_t{count} * 2);
    if constexpr (std::endian::native == std::endian::little)
    {
        out.Bytes(units, size_t{count} * 2); // a long text is one copy, not a loop
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out.U16(static_cast<uint16_t>(units[i]));
        }
    }
}

} // namespace

void WireWriter::Text(std::wstring_view text)
{
    // The text goes out like a BSTR value but without a VARTYPE tag: a u32 count and the UTF-16
    // units.
    const BStr bstr(text);
    WriteUnits(*this, bstr.get(), bstr.Length());
}

HRESULT WireWriter::Value(const VARIANT& value)
{
    // A null object is sent as id 0 and the exporter is not called. A non-null object the exporter
    // maps to 0 fails before any byte is written. Without an exporter, VT_DISPATCH reaches the
    // IsValueType test below and is refused.
    if (value.vt == VT_DISPATCH && exporter_ != nullptr)
    {
        const uint32_t id = value.pdispVal == nullptr ? 0 : (*exporter_)(value.pdispVal);
        if (value.pdispVal != nullptr && id == 0)
        {
            return DISP_E_BADVARTYPE;
        }
        U16(VT_DISPATCH);
        U32(id);
        return S_OK;
    }
    if (!IsValueType(value.vt))
    {
        return DISP_E_BADVARTYPE;
    }
    U16(value.vt);
    // VT_EMPTY and VT_NULL take the default branch, so only their tag is written. VT_BOOL shares
    // the 16-bit iVal slot with VT_I2.
    switch (value.vt)
    {
    case VT_I2:
    case VT_BOOL:
        U16(static_cast<uint16_t>(value.iVal));
        break;
    case VT_I4:
        I32(value.lVal);
        break;
    case VT_R4:
        U32(std::bit_cast<uint32_t>(value.fltVal));
        break;
    case VT_R8:
    case VT_DATE:
        U64(std::bit_cast<uint64_t>(value.dblVal));
        break;
    case VT_BSTR:
        if (value.bstrVal == nullptr)
        {
            // 0xFFFFFFFF marks a null BSTR, so it stays distinct from an empty one, whose count is
            // 0.
            U32(0xFFFFFFFFu);
        }
        else
        {
            WriteUnits(*this, value.bstrVal, SysStringLen(value.bstrVal));
        }
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT WireWriter::Keep(Variant& value)
{
    // Only on little-endian hosts, because kept units are later sent as raw memory. For example, a
    // 40000-unit text writes its tag and the count 40000, records the offset just after that
    // count, takes the BSTR and leaves `value` VT_EMPTY, and adds 80000 to keptBytes_, all without
    // copying the units.
    if constexpr (std::endian::native == std::endian::little)
    {
        if (value.vt == VT_BSTR && SysStringLen(value.bstrVal) >= kKeptUnits)
        {
            const unsigned units = SysStringLen(value.bstrVal);
            U16(VT_BSTR);
            U32(units);
            kept_.emplace_back(bytes_.size(), BStr());
            kept_.back().second.Attach(value.Detach().bstrVal);
            keptBytes_ += uint64_t{units} * 2;
            return S_OK;
        }
    }
    return Value(value);
}

uint64_t WireWriter::BodySize() const
{
    return bytes_.size() - kFrameHeader + keptBytes_;
}

std::string WireWriter::Finish(FrameType type)
{
    if (!kept_.empty())
    {
        return FinishFrame(type).Flatten();
    }
    // The body length is written into the first four header bytes, low byte first; byte 4 holds
    // the frame type.
    const auto size = static_cast<uint32_t>(BodySize());
    for (int i = 0; i < 4; ++i)
    {
        bytes_[static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i));
    }
    bytes_[4] = static_cast<char>(type);
    return std::move(bytes_);
}

WireFrame WireWriter::FinishFrame(FrameType type, uint64_t maxBody, uint32_t piece)
{
    // kept_ is moved into the frame, so keptBytes_ is zeroed to match. maxBody is capped at
    // kMaxFrameBody.
    keptBytes_ = 0;
    return WireFrame(type, std::move(bytes_), std::move(kept_), std::min<uint64_t>(maxBody, kMaxFrameBody),
                     piece);
}

bool WireReader::Take(size_t size, const char** data)
{
    // position_ never passes body_.size(), so the subtraction cannot wrap. Once ok_ is false,
    // every later Take fails too.
    if (!ok_ || body_.size() - position_ < size)
    {
        ok_ = false;
        return false;
    }
    *data = body_.data() + position_;
    position_ += size;
    return true;
}

uint8_t WireReader::U8()
{
    const char* data = nullptr;
    return Take(1, &data) ? static_cast<uint8_t>(data[0]) : 0;
}

uint16_t WireReader::U16()
{
    const char* data = nullptr;
    if (!Take(2, &data))
    {
        return 0;
    }
    return static_cast<uint16_t>(static_cast<uint8_t>(data[0]) | (static_cast<uint8_t>(data[1]) << 8));
}

uint32_t WireReader::U32()
{
    const char* data = nullptr;
    if (!Take(4, &data))
    {
        return 0;
    }
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
    {
        value = (value << 8) | static_cast<uint8_t>(data[i]);
    }
    return value;
}

uint64_t WireReader::U64()
{
    // The low word comes first, matching WireWriter::U64.
    const uint64_t low = U32();
    const uint64_t high = U32();
    return low | (high << 32);
}

bool WireReader::Bytes(void* data, size_t size)
{
    const char* source = nullptr;
    if (!Take(size, &source))
    {
        return false;
    }
    std::memcpy(data, source, size);
    return true;
}

GUID WireReader::Guid()
{
    GUID guid{};
    guid.Data1 = U32();
    guid.Data2 = U16();
    guid.Data3 = U16();
    Bytes(guid.Data4, sizeof guid.Data4);
    return guid;
}

std::string WireReader::Utf8()
{
    const uint16_t size = U16();
    const char* data = nullptr;
    return Take(size, &data) ? std::string(data, size) : std::string();
}

bool WireReader::Bstr(BSTR* text)
{
    *text = nullptr;
    const uint32_t count = U32();
    // A reader that has already failed returns false; the null marker returns true and leaves
    // *text null.
    if (!ok_ || count == 0xFFFFFFFFu)
    {
        return ok_;
    }
    // The units are checked against the body before anything is allocated for them.
    const char* data = nullptr;
    if (count > (body_.size() - position_) / 2 || !Take(size_t{count} * 2, &data))
    {
        ok_ = false;
        return false;
    }
    // On a little-endian host the body bytes are already UTF-16 in host order, so one allocation
    // copies them.
    if constexpr (std::endian::native == std::endian::little)
    {
        *text = SysAllocStringByteLen(data, count * 2); // one copy, whatever the alignment
    }
    else
    {
        *text = SysAllocStringLen(nullptr, count);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (*text != nullptr)
            {
                (*text)[i] = static_cast<char16_t>(static_cast<uint8_t>(data[2 * i]) |
                                                   (static_cast<uint8_t>(data[2 * i + 1]) << 8));
            }
        }
    }
    // A failed allocation also fails the reader.
    ok_ = *text != nullptr;
    return ok_;
}

std::wstring WireReader::Text()
{
    BStr text;
    Bstr(text.Out());
    return text.ToWide();
}

bool WireReader::Value(Variant* value)
{
    // It is cleared first, so every failing path leaves `value` VT_EMPTY.
    value->Clear();
    const VARTYPE type = U16();
    if (ok_ && type == VT_DISPATCH && importer_ != nullptr)
    {
        const uint32_t id = U32();
        VARIANT object{};
        object.vt = VT_DISPATCH;
        // Id 0 stands for a null object and skips the importer; any other id must be accepted by
        // it.
        if (!ok_ || (id != 0 && !(*importer_)(id, &object)))
        {
            ok_ = false;
            return false;
        }
        *static_cast<VARIANT*>(value) = object;
        return true;
    }
    if (!ok_ || !IsValueType(type))
    {
        ok_ = false;
        return false;
    }
    // The value is decoded into a local first, so a partly read BSTR is freed here and `value` is
    // written only once the whole value has arrived.
    VARIANT read{};
    read.vt = type;
    switch (type)
    {
    case VT_I2:
    case VT_BOOL:
        read.iVal = static_cast<int16_t>(U16());
        break;
    case VT_I4:
        read.lVal = I32();
        break;
    case VT_R4:
        read.fltVal = std::bit_cast<float>(U32());
        break;
    case VT_R8:
    case VT_DATE:
        read.dblVal = std::bit_cast<double>(U64());
        break;
    case VT_BSTR:
        Bstr(&read.bstrVal);
        break;
    default:
        break;
    }
    if (!ok_)
    {
        VariantClear(&read);
        return false;
    }
    *static_cast<VARIANT*>(value) = read;
    return true;
}
