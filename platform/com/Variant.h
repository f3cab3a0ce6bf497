#pragma once

// The automation VARIANT: a tagged value that dispatch calls carry. A VARIANT owns its BSTR and holds
// a reference on its interface pointer, unless it is VT_BYREF, which only points at a value owned
// elsewhere. Arrays are not supported (DISP_E_BADVARTYPE).

#include "base/OleDate.h"
#include "com/Bstr.h"
#include "com/HResult.h"

#include <cstdint>
#include <string>
#include <string_view>

struct IUnknown;
struct IDispatch;

using VARTYPE = uint16_t;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_ARRAY = 0x2000;
constexpr VARTYPE VT_BYREF = 0x4000;
constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT
{
    VARTYPE vt;
    uint16_t wReserved1;
    uint16_t wReserved2;
    uint16_t wReserved3;
    union
    {
        int32_t lVal;
        int16_t iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SCODE scode;
        int64_t llVal;
        int8_t cVal;
        uint8_t bVal;
        uint16_t uiVal;
        uint32_t ulVal;
        int32_t intVal;
        uint32_t uintVal;
        int32_t* plVal;
        int16_t* piVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// Every function answers E_INVALIDARG for a null VARIANT pointer and DISP_E_BADVARTYPE for a type tag
// that is not one of the VT_ values above (or is an array).

// The types that hold a value of their own, no object: VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8,
// VT_BOOL, VT_DATE and VT_BSTR. VariantChangeType converts among them, and they are what the
// remoting wire carries by value.
bool IsValueType(VARTYPE vt);

// Makes the variant VT_EMPTY without looking at what it held.
HRESULT VariantInit(VARIANT* v);
// Frees what the variant owns (its BSTR, its reference on an interface; nothing for VT_BYREF), then
// leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then gives it its own copy of `src`: a new BSTR, another reference on an interface.
// A VT_BYREF source is copied as the same reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a VT_BYREF source gives a copy of the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);

// Converts `src` (or the value it points at, when VT_BYREF) to type `vt` and stores it in `dest`;
// `dest` may be `src`. On failure `dest` is unchanged. Supported: VT_EMPTY, VT_NULL, VT_I2, VT_I4,
// VT_R4, VT_R8, VT_BOOL, VT_DATE, VT_BSTR, and VT_DISPATCH / VT_UNKNOWN between themselves only.
// Numbers are written and read in the "C" locale; `flags` is accepted and not used.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt);

// The value as an OLE date, as VariantChangeType to VT_DATE gives it; false, with `date` unchanged,
// when it does not change. The core library's dates read a VARIANT through this.
bool ChangeToVariantTime(const VARIANT& value, DATE* date);

// A whole number written as text, read strictly: decimal digits only, after one "+" or "-" when
// `allowSign`, and within [lowest, highest]; no blank, fraction, exponent or other character. On
// failure `value` is unchanged. Where an integer arrives as text (a dispatch argument, a list of
// numbers), this is what reads it: VariantChangeType would round "1.5" and take " 3".
bool WholeNumberFromText(std::wstring_view text, bool allowSign, int64_t lowest, int64_t highest,
                         int64_t* value);

// A VARIANT that clears itself. Copies are deep (VariantCopy); a copy that fails throws ComError.
class Variant : public VARIANT
{
public:
    Variant() : VARIANT{} { vt = VT_EMPTY; }
    Variant(int32_t value);
    Variant(int16_t value);
    Variant(double value);
    Variant(bool value);
    Variant(const std::wstring& text);
    Variant(const wchar_t* text);
    // No silent turn of other pointers into VT_BOOL.
    template <class T> Variant(T*) = delete;
    explicit Variant(const VARIANT& other);

    static Variant Null();
    static Variant Date(DATE date);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    VARTYPE Type() const { return vt; }
    void Clear();
    // Converts in place; on failure the value is unchanged and the code is returned.
    HRESULT ChangeType(VARTYPE type);
    // Hands the value over to the caller, who then owns it; this variant is left VT_EMPTY.
    VARIANT Detach();
    // For a call that fills a VARIANT out-parameter: clears first.
    VARIANT* Out();
};
