#pragma once
// The types of the dataset framework: states, field types and kinds, record buffers, bookmarks,
// the get modes of GetRecord and the events.
#include "vcl/rtl/TAlignment.h"
#include "vcl/rtl/VclString.h"

#include <cstdint>
#include <functional>
#include <vector>

class Exception;
class TDataSet;
class TField;

enum TDataSetState
{
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsInternalCalc,
    dsOpening
};

enum TFieldType
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo
};

enum TFieldKind
{
    fkData,
    fkCalculated,
    fkLookup,
    fkInternalCalc
};

// How GetRecord moves: stay on the current record, or step to the next or prior one.
enum TGetMode
{
    gmCurrent,
    gmNext,
    gmPrior
};

enum TGetResult
{
    grOK,
    grBOF,
    grEOF,
    grError
};

// What a record buffer stands for: a record, the crack before the first or after the last, or a
// record being inserted.
enum TBookmarkFlag
{
    bfCurrent,
    bfBOF,
    bfEOF,
    bfInserted
};

enum TDataEvent
{
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl
};

// Resync: rmExact requires the current record to be found; rmCenter puts it in the middle of the
// buffers instead of keeping its row.
enum TResyncModeFlag : unsigned
{
    rmExact = 1u << 0,
    rmCenter = 1u << 1
};
using TResyncMode = unsigned;

// Options of Locate, as a set of bits.
enum TLocateOption : unsigned
{
    loCaseInsensitive = 1u << 0,
    loPartialKey = 1u << 1
};

enum TDataAction
{
    daFail,
    daAbort,
    daRetry
};

using TRecordBuffer = std::uint8_t*;
// The bookmark's bytes; empty for no bookmark.
using TBookmark = std::vector<std::uint8_t>;

using TDataSetNotifyEvent = std::function<void(TDataSet* prmDataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet* prmDataSet, Exception& prmError, TDataAction& prmAction)>;
class TObject;
// The data source's and field data link's events: the sender first.
using TDataSourceNotifyEvent = std::function<void(TObject* prmSender)>;
using TDataChangeEvent = std::function<void(TObject* prmSender, TField* prmField)>;
using TFieldGetTextEvent = std::function<void(TField* prmSender, String& prmText, bool prmDisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* prmSender, const String& prmText)>;
