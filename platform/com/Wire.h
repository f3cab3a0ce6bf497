#pragma once

// The frames of the remoting protocol. A frame is a 4-byte body length, a 1-byte type and the body;
// every number is little-endian. No body may exceed kMaxFrameBody.
//
// An answer of the server may be longer: it then travels as a Long frame, which gives the answer's
// frame type and the length of its whole body, followed by More frames that carry the body in
// order, each at most kLongPiece bytes. A server accepts neither of the two from a client: what a
// peer may send a server stays within kMaxFrameBody.
//
//   Hello        server -> client  u32 magic "PDCM", u16 version, 32-byte challenge
//   Auth         client -> server  32-byte challenge, user (u16 length + UTF-8), 32-byte MAC
//   AuthAccepted server -> client  32-byte MAC over the same texts, proving the server holds the key,
//                                  then the 16-byte id of the server process (ServerProcess.h)
//   AuthRefused  server -> client  empty when the key was refused; else why a client that proved it
//                                  holds the key is not served (u16 length + UTF-8); the server then
//                                  closes
//   Create       client -> server  CLSID, IID
//   Created      server -> client  i32 HRESULT, u32 object id, u8 supports error information
//   Call         client -> server  u32 object, i32 dispatch id, u16 DISPATCH_ flags, u8 wants a result,
//                                  u16 count, then per argument u8 direction (0 in, 1 out, 2 in-out),
//                                  for out and in-out u16 the type of the reference (VT_VARIANT for a
//                                  VARIANT), for in and in-out the value
//   Reply        server -> client  i32 HRESULT, u8 the method ran, u16 count and the out and in-out
//                                  values in argument order, u8 + value when a result comes, u8 + GUID,
//                                  source, description, help file, u32 help context when the call left
//                                  error information
//   Release      client -> server  u32 object
//   Long         server -> client  u8 frame type of the answer, u64 length of its body
//   More         server -> client  the next bytes of that body
//
// A value is a u16 VARTYPE and its data: nothing for VT_EMPTY and VT_NULL, i16 for VT_I2 and VT_BOOL,
// i32 for VT_I4, IEEE bits for VT_R4 (32) and VT_R8 and VT_DATE (64), u32 length in UTF-16 units and
// the units for VT_BSTR (0xFFFFFFFF for a null BSTR), u32 object id for VT_DISPATCH (0 for a null
// one). A text of error information is coded as a BSTR.
//
// An object travels only in a Reply (as an out value or the result): the server keeps it in the
// connection's table under the id it sends, the client calls it with that id (a Call whose arguments
// are all In, run through the object's IDispatch) and sends a Release when its proxy goes; whatever is
// still exported goes when the connection ends.
// A GUID is its four fields, little-endian.

#include "com/Guid.h"
#include "com/Variant.h"
#include "com/WireFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class WireDirection : uint8_t
{
    In = 0,
    Out = 1,
    InOut = 2,
};

// The VARTYPEs that travel are the value types (IsValueType) and VT_DISPATCH as an object id; a
// reference may be to a value other than VT_EMPTY and VT_NULL, or to a VARIANT.
bool IsWireReferenceType(VARTYPE type);

// Gives an object its id on the connection (0 when it cannot be exported).
using WireExporter = std::function<uint32_t(IDispatch*)>;
// Makes the caller's object for an exported id; false when there is none.
using WireImporter = std::function<bool(uint32_t, VARIANT*)>;

class WireFrame;

class WireWriter
{
public:
    WireWriter();
    // Builds the frame in `recycled`, whose memory is reused (a long answer then costs no new pages).
    explicit WireWriter(std::string recycled);

    void U8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void Bytes(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
    void Reserve(size_t more) { bytes_.reserve(bytes_.size() + more); }
    void Guid(const GUID& guid);
    void Utf8(std::string_view text);  // u16 length
    void Text(std::wstring_view text); // as a BSTR
    // DISP_E_BADVARTYPE for a value that does not travel (a reference among them: dereference first);
    // an object travels only while an exporter is set.
    HRESULT Value(const VARIANT& value);
    // The same; a long text is not copied but taken from `value` (left empty) into the frame, which
    // then sends it from where it is (FinishFrame).
    HRESULT Keep(Variant& value);
    void SetExporter(const WireExporter* exporter) { exporter_ = exporter; }

    // The frame: header and body.
    std::string Finish(FrameType type);
    // The frame as it goes out, with the texts it keeps; a body longer than `maxBody` as a Long frame
    // and More frames of at most `piece` bytes.
    WireFrame FinishFrame(FrameType type, uint64_t maxBody = kMaxFrameBody, uint32_t piece = kLongPiece);
    uint64_t BodySize() const;

private:
    std::string bytes_;
    // The texts Keep took, each with the place of its units among the bytes.
    std::vector<std::pair<size_t, BStr>> kept_;
    uint64_t keptBytes_ = 0;
    const WireExporter* exporter_ = nullptr;
};

// Reads a body; any read past its end makes the reader fail, and every later read gives zeros.
class WireReader
{
public:
    explicit WireReader(std::string_view body) : body_(body) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    bool Bytes(void* data, size_t size);
    GUID Guid();
    std::string Utf8();
    std::wstring Text();
    // False (and the reader failed) for an unknown type or a short body, and for an object when no
    // importer is set or the importer refuses its id.
    bool Value(Variant* value);
    void SetImporter(const WireImporter* importer) { importer_ = importer; }

    bool Ok() const { return ok_; }
    // The whole body was read, and nothing more was asked for.
    bool Complete() const { return ok_ && position_ == body_.size(); }

private:
    bool Take(size_t size, const char** data);
    bool Bstr(BSTR* text);

    std::string_view body_;
    size_t position_ = 0;
    bool ok_ = true;
    const WireImporter* importer_ = nullptr;
};
