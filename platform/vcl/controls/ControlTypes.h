#pragma once
// The shapes the controls share: alignments, shift states, mouse buttons, cursors, key codes and
// shortcuts, and the event types with the sender first and "var" parameters by reference.
#include "vcl/rtl/TAlignment.h"
#include "vcl/rtl/TObject.h"
#include "vcl/rtl/Types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

enum TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient
};

enum TMouseButton
{
    mbLeft,
    mbRight,
    mbMiddle
};

enum TShiftStateFlag : unsigned
{
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6
};

class TShiftState
{
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShiftStateFlag> prmFlags)
    {
        for (TShiftStateFlag flag : prmFlags)
        {
            bits_ |= flag;
        }
    }
    static TShiftState FromBits(unsigned prmBits)
    {
        TShiftState state;
        state.bits_ = prmBits;
        return state;
    }
    bool Contains(TShiftStateFlag prmFlag) const { return (bits_ & prmFlag) != 0; }
    TShiftState& Include(TShiftStateFlag prmFlag)
    {
        bits_ |= prmFlag;
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    friend bool operator==(const TShiftState&, const TShiftState&) = default;

private:
    unsigned bits_ = 0;
};

// Cursors with the platform's numbers.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;

// Virtual key codes: letters and digits are their upper-case characters.
using WORD = std::uint16_t;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_F1 = 0x70; // VK_F1 + n - 1 up to F12

// A shortcut: the key code with the modifier bits above it; 0 is none.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

inline TShortCut ShortCut(WORD prmKey, TShiftState prmShift)
{
    TShortCut result = prmKey & 0x1FFF;
    if (prmShift.Contains(ssShift))
    {
        result |= scShift;
    }
    if (prmShift.Contains(ssCtrl))
    {
        result |= scCtrl;
    }
    if (prmShift.Contains(ssAlt))
    {
        result |= scAlt;
    }
    return result;
}

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, wchar_t& Key)>;

// Binds a member function as an event handler: Button->OnClick = Handler(this, &TMyForm::OkClick).
template <class Object, class Result, class... Args>
std::function<Result(Args...)> Handler(Object* prmObject, Result (Object::*prmMethod)(Args...))
{
    return [prmObject, prmMethod](Args... prmArgs) -> Result
    { return (prmObject->*prmMethod)(std::forward<Args>(prmArgs)...); };
}

// Modal results, also the answers of message boxes.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
