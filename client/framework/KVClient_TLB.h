/*
 * Declares the automation interfaces the client exposes, their identifiers, and a helper that
 * reads an interface back out of a VARIANT. IKVBase carries what every window object shares:
 * saving, name, dirty flag, owning application, visibility, window state, position, size and
 * closed state. IKVData derives from it with no members of its own, and the five board interfaces
 * derive from IKVData, each adding a SetNavigationContext that points the board at what it shows.
 * IKVPlandeck, the application object, derives from IKVBase directly; it creates the boards,
 * registers forms and exposes the languages and user name. Each interface pairs its Iid with a
 * dispatch table, and InterfaceFromVariant queries by that Iid.
 */
#pragma once
// The client's own automation interfaces: the application object and one object per board. All are
// dual, with the dispatch ids of the client's type library. Interface references travel as VARIANTs
// holding VT_DISPATCH; Boolean values as VT_BOOL (-1 true, 0 false).

#include "com/ComPtr.h"
#include "com/DispatchTable.h"
#include "com/Guid.h"
#include "com/Variant.h"

#include <cstdint>

// The identifier of the client's type library.
inline constexpr GUID LIBID_KVClient = {
    0x6C99D047, 0x9D16, 0x481C, {0x96, 0xCF, 0xC0, 0xE8, 0xB5, 0x10, 0x7D, 0x0F}};

// The values get_WindowState and put_WindowState pass as a plain int32_t.
enum KVWindowState : int32_t
{
    kvwsNormal = 0,
    kvwsMinimized = 1,
    kvwsMaximized = 2,
};

// The root of every interface declared here: each board and the application object inherit these
// members.
struct IKVBase : IDispatch
{
    // InterfaceFromVariant queries for I::Iid, so each interface must declare its own.
    static constexpr IID Iid = {0x97F19F2F, 0xEC77, 0x4FF0, {0x98, 0xC4, 0x96, 0xEE, 0x75, 0xC8, 0x72, 0x1F}};
    // Each derived interface declares its own Table, which hides the one of its base.
    static const DispatchTable& Table();

    virtual HRESULT Save() = 0;
    virtual HRESULT get_Name(BSTR* Value) = 0;
    // A 16-bit Boolean, -1 or 0, as VT_BOOL holds it.
    virtual HRESULT get_Dirty(int16_t* Value) = 0;
    // The application object as a VARIANT holding VT_DISPATCH, so a caller reads it back through
    // InterfaceFromVariant.
    virtual HRESULT get_Application(VARIANT* Value) = 0;
    virtual HRESULT put_Application(VARIANT Value) = 0;
    virtual HRESULT get_Visible(int16_t* Value) = 0;
    virtual HRESULT put_Visible(int16_t Value) = 0;
    virtual HRESULT get_WindowState(int32_t* Value) = 0;
    virtual HRESULT put_WindowState(int32_t Value) = 0;
    virtual HRESULT get_Left(int32_t* Value) = 0;
    virtual HRESULT put_Left(int32_t Value) = 0;
    virtual HRESULT get_Top(int32_t* Value) = 0;
    virtual HRESULT put_Top(int32_t Value) = 0;
    virtual HRESULT get_Width(int32_t* Value) = 0;
    virtual HRESULT put_Width(int32_t Value) = 0;
    virtual HRESULT get_Height(int32_t* Value) = 0;
    virtual HRESULT put_Height(int32_t Value) = 0;
    virtual HRESULT get_IsClosed(int16_t* Value) = 0;
};

// It adds only its own Iid, so a query can tell a data object from a bare base object.
struct IKVData : IKVBase
{
    static constexpr IID Iid = {0x36FE35DE, 0x62B8, 0x401C, {0xBB, 0x51, 0x01, 0x90, 0xA1, 0x32, 0xE6, 0x46}};
    static const DispatchTable& Table();
};

// The three boards navigated to a kanban.
struct IKVKanbanDetail : IKVData
{
    static constexpr IID Iid = {0x011CE05B, 0x4352, 0x441A, {0xA4, 0xCA, 0xC6, 0xDC, 0x1A, 0xFE, 0x0B, 0xEB}};
    static const DispatchTable& Table();
    // Points the board at one kanban, given by its id and a sequence number.
    virtual HRESULT SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber) = 0;
};

struct IKVKanbanDependencies : IKVData
{
    static constexpr IID Iid = {0x5AB92077, 0x15EA, 0x4471, {0x94, 0x5F, 0xF7, 0xC7, 0xDA, 0xB0, 0xF8, 0x4F}};
    static const DispatchTable& Table();
    virtual HRESULT SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber) = 0;
};

struct IKVKanbanStatus : IKVData
{
    static constexpr IID Iid = {0x6A74DB75, 0xA85A, 0x40CA, {0xAC, 0x04, 0x5F, 0x8F, 0x4C, 0x8A, 0xB5, 0x46}};
    static const DispatchTable& Table();
    virtual HRESULT SetNavigationContext(BSTR AKanbanID, int32_t ASequenceNumber) = 0;
};

struct IKVProductionLeveling : IKVData
{
    static constexpr IID Iid = {0x9C52696F, 0xEA26, 0x4582, {0xAF, 0x76, 0x46, 0x8F, 0x44, 0x63, 0xE5, 0x9B}};
    static const DispatchTable& Table();
    // The leveling board is pointed at a production cell with a mode, a start date as a double and
    // a horizon count (AHorizo).
    virtual HRESULT SetNavigationContext(BSTR AProductionCellID, int32_t AMode, double AStartDate,
                                         int32_t AHorizo) = 0;
    virtual HRESULT SetReadOnly() = 0;
};

struct IKVCellLeader : IKVData
{
    static constexpr IID Iid = {0x50925D7C, 0xB53F, 0x42C8, {0x8C, 0xF4, 0x80, 0xFF, 0x33, 0x35, 0xD8, 0xBE}};
    static const DispatchTable& Table();
    virtual HRESULT SetNavigationContext(BSTR AProductionCellID, int32_t AMode, double ADate) = 0;
};

struct IKVPlandeck : IKVBase
{
    static constexpr IID Iid = {0x292C5136, 0x347F, 0x450A, {0x8F, 0x33, 0x86, 0x51, 0x9E, 0xB0, 0x88, 0x3E}};
    static const DispatchTable& Table();

    // Each Create call hands back the new board in the out VARIANT as an interface reference.
    virtual HRESULT CreateKanbanDetailBoard(VARIANT* Board) = 0;
    virtual HRESULT CreateKanbanDependenciesBoard(VARIANT* Board) = 0;
    virtual HRESULT CreateKanbanStatusBoard(VARIANT* Board) = 0;
    virtual HRESULT CreateProductionLevelingBoard(VARIANT* Board) = 0;
    virtual HRESULT CreateCellLeaderBoard(VARIANT* Board) = 0;
    // The form arrives as an interface reference inside a VARIANT, like the boards.
    virtual HRESULT RegisterForm(VARIANT AFormInterface) = 0;
    virtual HRESULT UnregisterForm(VARIANT AFormInterface) = 0;
    virtual HRESULT get_AvailableLanguages(VARIANT* Value) = 0;
    virtual HRESULT get_CurrentLanguage(BSTR* Value) = 0;
    virtual HRESULT put_CurrentLanguage(BSTR Value) = 0;
    virtual HRESULT get_UserName(BSTR* Value) = 0;
};

// One class identifier for each object: the application, the base, the data object and each of the
// five boards.
inline constexpr CLSID CLSID_KVPlandeck = {
    0x90FC627E, 0x4396, 0x4A9B, {0x9D, 0x0A, 0x9F, 0xE7, 0x92, 0xD5, 0x09, 0x4B}};
inline constexpr CLSID CLSID_KVBase = {
    0x5178D2D1, 0x3C62, 0x4501, {0xAB, 0x22, 0xCD, 0x44, 0x9A, 0x1B, 0x29, 0x07}};
inline constexpr CLSID CLSID_KVData = {
    0x1281AD70, 0xCBEE, 0x4FA4, {0x94, 0x3A, 0x57, 0x33, 0xF8, 0xE4, 0x2B, 0xE6}};
inline constexpr CLSID CLSID_KVKanbanDetail = {
    0x739B3204, 0x8FC7, 0x49C4, {0x88, 0x9D, 0x39, 0x77, 0x2D, 0x2D, 0x2F, 0xC6}};
inline constexpr CLSID CLSID_KVKanbanDependencies = {
    0x57C1AE23, 0xFEE7, 0x4C38, {0xAC, 0x1D, 0x7D, 0x03, 0x5D, 0xAE, 0x6D, 0x7D}};
inline constexpr CLSID CLSID_KVKanbanStatus = {
    0x194BB125, 0x0C90, 0x4A09, {0x9C, 0x2E, 0xB1, 0x42, 0xB7, 0x8B, 0xF7, 0x5D}};
inline constexpr CLSID CLSID_KVProductionLeveling = {
    0x00AD7E27, 0x5AFD, 0x441F, {0x80, 0x0A, 0xC2, 0x46, 0x11, 0x24, 0x0E, 0x41}};
inline constexpr CLSID CLSID_KVCellLeader = {
    0xD2F13775, 0x0E74, 0x4D30, {0xA1, 0x0A, 0x65, 0x9D, 0x0F, 0x33, 0x63, 0xD6}};

// An interface reference as the VARIANT it travels in (a new reference), and back (null when the
// value holds none or the object lacks I).
::Variant InterfaceVariant(IDispatch* Object);
// Gives an empty pointer, not an error, for every value that does not lead to an object supporting
// I, so callers must test the result.
template <class I> ComPtr<I> InterfaceFromVariant(const VARIANT& Value)
{
    // Unwraps one level of VT_BYREF|VT_VARIANT, as a caller that passes a VARIANT by reference
    // produces; a VT_DISPATCH reached by reference directly is not unwrapped.
    const VARIANT* v = Value.vt == (VT_BYREF | VT_VARIANT) ? Value.pvarVal : &Value;
    ComPtr<I> result;
    // A VT_DISPATCH holding null is treated like any other non-interface value.
    if (v->vt == VT_DISPATCH && v->pdispVal != nullptr)
    {
        // The HRESULT is ignored: a failed query leaves result empty, because COM sets the out
        // pointer to null on failure.
        v->pdispVal->QueryInterface(I::Iid, result.PutVoid());
    }
    return result;
}
