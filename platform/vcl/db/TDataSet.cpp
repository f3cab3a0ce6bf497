/*
 * Holds the common behaviour of a dataset: its state, the ring of record buffers, and navigation
 * and editing built on virtual Internal* calls and GetRecord that descendants supply. The ring
 * holds BufferCount rows plus one spare buffer. Fetches always land in the spare, and MoveBuffer
 * rotates it into the window, while activeRecord_, recordCount_ and currentRecord_ track the
 * window and the cursor. Each change of state or rows goes out as a data event to every registered
 * source, unless DisableControls has stopped delivery. Before moving or editing, callers check
 * browse mode and resync the cursor, and they fire the Before and After events around the work.
 */
#include "vcl/db/TDataSet.h"

#include "vcl/db/DatabaseErrors.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/TList.h"

#include <algorithm>
#include <iostream>

namespace
{
// A function-local static, made on first use and shared by every dataset;
// SetDataSetExceptionHandler overwrites it.
TDataSetExceptionHandler& ExceptionHandler()
{
    static TDataSetExceptionHandler handler;
    return handler;
}

// Only edit and insert count; dsSetKey does not.
bool IsEditing(TDataSetState prmState)
{
    return prmState == dsEdit || prmState == dsInsert;
}

// Runs prmFinally after prmBody, whether prmBody raises or not.
template <class Body, class Finally> void TryFinally(Body prmBody, Finally prmFinally)
{
    try
    {
        prmBody();
    }
    catch (...)
    {
        prmFinally();
        throw;
    }
    prmFinally();
}
} // namespace

// An empty handler makes InternalHandleException fall back to printing the error.
void SetDataSetExceptionHandler(TDataSetExceptionHandler prmHandler)
{
    ExceptionHandler() = std::move(prmHandler);
}

TDataSet::TDataSet(TComponent* prmOwner) : TComponent(prmOwner)
{
    // The factory calls the virtual CreateFieldDef each time an item is made, so a descendant can
    // supply its own def class.
    fieldDefs_ = std::make_unique<TFieldDefs>(
        this, [this](TCollection* prmCollection)
        { return static_cast<TCollectionItem*>(CreateFieldDef(prmCollection)); });
}

TDataSet::~TDataSet()
{
    // A concrete dataset closes in its own destructor, while its overrides still exist; what is
    // left here are the persistent fields of other owners, which forget this dataset.
    for (TField* field : fields_)
    {
        // Fields that outlive this dataset are left with no dataset instead of a dangling pointer.
        field->dataSet_ = nullptr;
    }
    fields_.clear();
    // The sources stay with their owners and show nothing from now on.
    while (!dataSources_.empty())
    {
        // This loop ends only when each SetDataSet(nullptr) call takes that source out of
        // dataSources_.
        dataSources_.back()->SetDataSet(nullptr);
    }
}

TFieldDef* TDataSet::CreateFieldDef(TCollection* prmCollection)
{
    return new TFieldDef(prmCollection);
}

void TDataSet::Fire(const TDataSetNotifyEvent& prmEvent, TDataSet* prmDataSet)
{
    if (prmEvent)
    {
        prmEvent(prmDataSet);
    }
}

void TDataSet::CheckActive() const
{
    if (state_ == dsInactive)
    {
        DatabaseError(DBText::DataSetClosed, this);
    }
}

void TDataSet::CheckInactive() const
{
    // While opening, the dataset makes its default fields.
    if (Active())
    {
        DatabaseError(DBText::DataSetOpen, this);
    }
}

void TDataSet::CheckCanModify()
{
    if (!GetCanModify())
    {
        DatabaseError(DBText::DataSetReadOnly, this);
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool prmActive)
{
    // While streaming, the flag is only remembered; Loaded opens the dataset once every property
    // has been read.
    if (IsLoading())
    {
        streamedActive_ = prmActive;
        return;
    }
    if (prmActive == Active())
    {
        return;
    }
    if (prmActive)
    {
        OpenDataSet();
    }
    else
    {
        CloseDataSet();
    }
}

void TDataSet::OpenDataSet()
{
    Fire(BeforeOpen, this);
    SetState(dsOpening);
    try
    {
        // Records whether the dataset started with no fields at all before the cursor opens.
        defaultFields_ = fields_.empty();
        OpenCursor(false);
        InternalOpen();
        // This flag is set only after InternalOpen succeeds, so a failure before it never reaches
        // InternalClose.
        internalOpenComplete_ = true;
        // This allocates bufferCount_ rows plus the spare, then fills the window from the start;
        // the dataset sits at the first row, hence bof_.
        AllocateBuffers(bufferCount_);
        ClearBuffers();
        GetNextRecords();
        bof_ = true;
    }
    catch (...)
    {
        // A failure in CloseCursor is swallowed, so the error rethrown is the one from opening.
        try
        {
            CloseCursor();
        }
        catch (...)
        {
            // The opening's own error is the one to report.
        }
        SetState(dsInactive);
        throw;
    }
    // The state is browse before AfterOpen fires. AfterScroll fires only when a row exists.
    SetState(dsBrowse);
    Fire(AfterOpen, this);
    if (!IsEmpty())
    {
        Fire(AfterScroll, this);
    }
}

void TDataSet::CloseDataSet()
{
    Fire(BeforeClose, this);
    // The state goes inactive before the cursor closes, so controls drop their data before the
    // buffers are freed.
    SetState(dsInactive);
    CloseCursor();
    Fire(AfterClose, this);
}

void TDataSet::OpenCursor(bool prmInfoQuery)
{
    if (prmInfoQuery)
    {
        InternalInitFieldDefs();
    }
}

void TDataSet::CloseCursor()
{
    if (!internalOpenComplete_)
    {
        return;
    }
    // The flag is cleared first, so a throwing InternalClose is not retried on a later close; the
    // buffers are released either way.
    internalOpenComplete_ = false;
    TryFinally([this] { InternalClose(); },
               [this]
               {
                   FreeBuffers();
                   ClearBuffers();
               });
}

void TDataSet::InitFieldDefs()
{
    if (IsCursorOpen())
    {
        InternalInitFieldDefs();
        return;
    }
    // OpenCursor(true) only reads the defs, so the following CloseCursor acts only if a full open
    // had completed.
    OpenCursor(true);
    CloseCursor();
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    if (streamedActive_)
    {
        // The flag is cleared before opening, so it does not linger if the open raises.
        streamedActive_ = false;
        SetActive(true);
    }
}

void TDataSet::Notification(TComponent* prmComponent, TOperation prmOperation)
{
    TComponent::Notification(prmComponent, prmOperation);
    if (prmOperation == opRemove)
    {
        auto* field = dynamic_cast<TField*>(prmComponent);
        // A field of this dataset that is being destroyed leaves the list before it is freed.
        if (field != nullptr && field->dataSet_ == this)
        {
            RemoveField(field);
        }
    }
}

void TDataSet::InternalHandleException()
{
    if (ExceptionHandler())
    {
        ExceptionHandler()(this);
        return;
    }
    try
    {
        // This must run inside a catch handler: the bare throw rethrows the exception being
        // handled, and with none active std::terminate is called.
        throw;
    }
    catch (const std::exception& prmError)
    {
        std::cerr << "Unhandled dataset exception: " << prmError.what() << '\n';
    }
    catch (...)
    {
        std::cerr << "Unhandled dataset exception\n";
    }
}

TDataSetState TDataSet::SetTempState(TDataSetState prmState)
{
    // Switches state without SetState, so no event goes out and modified_ is kept. The caller
    // restores the returned state.
    const TDataSetState saved = state_;
    state_ = prmState;
    return saved;
}

bool TDataSet::IsLinkedTo(const TDataSource* prmDataSource) const
{
    // A chain of masters is short; the bound keeps a circle made elsewhere from hanging here.
    const TDataSource* source = prmDataSource;
    // Walks source, its dataset, and that dataset's own source. If A is fed by S1 showing B, and
    // B's source S2 shows A, then A.IsLinkedTo(S1) finds A at the second step.
    for (int depth = 0; source != nullptr && depth < 1000; ++depth)
    {
        const TDataSet* dataSet = source->DataSet();
        if (dataSet == nullptr)
        {
            return false;
        }
        if (dataSet == this)
        {
            return true;
        }
        source = dataSet->GetDataSource();
    }
    // A chain still running after 1000 steps counts as linked.
    return source != nullptr;
}

void TDataSet::NotifyDataEvent(TDataEvent prmEvent, std::intptr_t prmInfo)
{
    // A source may leave while it is told (a control freed by a handler): walk a copy.
    const std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources)
    {
        // A source that was removed while an earlier one was being told is skipped.
        if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end())
        {
            source->DataEvent(prmEvent, prmInfo);
        }
    }
}

void TDataSet::SetState(TDataSetState prmState)
{
    if (prmState == state_)
    {
        return;
    }
    state_ = prmState;
    // Each state change resets modified_ before deUpdateState reaches the controls.
    modified_ = false;
    DataEvent(deUpdateState);
}

// ---------------------------------------------------------------------------------------------
// Fields

void TDataSet::AddField(TField* prmField)
{
    // Names are not checked here; CheckFieldName does that.
    fields_.push_back(prmField);
    prmField->dataSet_ = this;
    DataEvent(deFieldListChange);
}

void TDataSet::RemoveField(TField* prmField)
{
    fields_.erase(std::remove(fields_.begin(), fields_.end(), prmField), fields_.end());
    prmField->dataSet_ = nullptr;
    DataEvent(deFieldListChange);
}

void TDataSet::CheckFieldName(const String& prmFieldName) const
{
    // Empty names never count as duplicates.
    if (!prmFieldName.empty() && FindField(prmFieldName) != nullptr)
    {
        DatabaseError(Format(DBText::DuplicateFieldName, {prmFieldName}), this);
    }
}

TField* TDataSet::Fields(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= FieldCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return fields_[static_cast<std::size_t>(prmIndex)];
}

TField* TDataSet::FindField(const String& prmFieldName) const
{
    for (TField* field : fields_)
    {
        // Matching ignores case, and the first match wins.
        if (AnsiSameText(field->FieldName(), prmFieldName))
        {
            return field;
        }
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const String& prmFieldName) const
{
    TField* field = FindField(prmFieldName);
    if (field == nullptr)
    {
        DatabaseError(Format(DBText::FieldNotFound, {prmFieldName}), this);
    }
    return field;
}

void TDataSet::CreateFields()
{
    for (int i = 0; i < fieldDefs_->Count(); ++i)
    {
        TFieldDef* def = fieldDefs_->Items(i);
        // A def that already has a field of its name gets no second one, so persistent fields are
        // kept.
        if (FindField(def->Name) == nullptr)
        {
            def->CreateField(this);
        }
    }
}

void TDataSet::DestroyFields()
{
    // Only the fields this dataset owns; persistent fields belong to others.
    std::vector<TField*> owned;
    for (TField* field : fields_)
    {
        if (field->Owner() == this)
        {
            owned.push_back(field);
        }
    }
    // Deleting a field can change fields_, since its removal reaches RemoveField through
    // Notification, so the owned ones are collected first.
    for (TField* field : owned)
    {
        delete field;
    }
}

void TDataSet::BindFields(bool prmBinding)
{
    // This unbinds everything when prmBinding is false. Calculated and lookup fields get fieldNo_
    // -1 and consecutive slots of DataSize()+1 bytes each: two boolean calc fields take offsets 0
    // and 3, giving calcFieldsSize_ 6.
    calcFieldsSize_ = 0;
    for (TField* field : fields_)
    {
        if (!prmBinding)
        {
            field->fieldNo_ = 0;
            field->offset_ = 0;
            continue;
        }
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
        {
            field->fieldNo_ = -1;
            field->offset_ = calcFieldsSize_;
            calcFieldsSize_ += field->DataSize() + 1;
        }
        else
        {
            // A data field takes the FieldNo of the def with the same name.
            field->fieldNo_ = fieldDefs_->Find(field->FieldName())->FieldNo();
        }
    }
}

bool TDataSet::GetFieldData(TField* /*prmField*/, void* /*prmBuffer*/)
{
    // The base has no record storage; descendants that hold data override both accessors.
    return false;
}

void TDataSet::SetFieldData(TField* /*prmField*/, const void* /*prmBuffer*/) {}

void TDataSet::GetCalcFields(TRecordBuffer prmBuffer)
{
    // With no calculated or lookup fields, OnCalcFields is never fired.
    if (calcFieldsSize_ == 0)
    {
        return;
    }
    const TDataSetState saved = state_;
    // In dsCalcFields, StateBuffer hands out calcBuffer_, so fields read and written by
    // OnCalcFields address prmBuffer. Both values are restored even if the handler raises.
    state_ = dsCalcFields;
    TRecordBuffer savedBuffer = calcBuffer_;
    calcBuffer_ = prmBuffer;
    TryFinally(
        [&]
        {
            ClearCalcFields(prmBuffer);
            Fire(OnCalcFields, this);
        },
        [&]
        {
            calcBuffer_ = savedBuffer;
            state_ = saved;
        });
}

// ---------------------------------------------------------------------------------------------
// Events to the controls

void TDataSet::DataEvent(TDataEvent prmEvent, std::intptr_t prmInfo)
{
    // While editing, a change to a data or internal-calc field marks the record modified. Each
    // field change, including one with a null pointer, recalculates the calculated fields of the
    // active row.
    if (prmEvent == deFieldChange && IsEditing(state_))
    {
        const auto* field = reinterpret_cast<const TField*>(prmInfo);
        if (field != nullptr && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
        {
            modified_ = true;
        }
        GetCalcFields(ActiveBuffer());
    }
    if (disableCount_ == 0)
    {
        NotifyDataEvent(prmEvent, prmInfo);
    }
    else if ((prmEvent == deUpdateState && state_ == dsInactive) || prmEvent == deLayoutChange)
    {
        enableEvent_ = deLayoutChange;
    }
}

void TDataSet::DisableControls()
{
    // Only the outermost call saves the state and resets the replay event; nested calls just
    // count.
    if (disableCount_ == 0)
    {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    // Unmatched calls are ignored, so the counter never goes negative.
    if (disableCount_ == 0)
    {
        return;
    }
    if (--disableCount_ == 0)
    {
        if (disableState_ != state_)
        {
            NotifyDataEvent(deUpdateState, 0);
        }
        // If the dataset was closed and reopened inside the disabled span, the state matches
        // again, so no deUpdateState goes out, but the stored deLayoutChange is replayed.
        if (disableState_ != dsInactive && state_ != dsInactive)
        {
            NotifyDataEvent(enableEvent_, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The buffer ring

void TDataSet::AllocateBuffers(int prmCount)
{
    buffers_.reserve(static_cast<std::size_t>(prmCount) + 1);
    // The ring keeps one buffer beyond prmCount as the spare; it only grows here.
    while (static_cast<int>(buffers_.size()) < prmCount + 1)
    {
        buffers_.push_back(AllocRecordBuffer());
    }
}

void TDataSet::FreeBuffers()
{
    while (!buffers_.empty())
    {
        TRecordBuffer buffer = buffers_.back();
        buffers_.pop_back();
        FreeRecordBuffer(buffer);
    }
}

void TDataSet::SetBufferCount(int prmBufferCount)
{
    const int count = std::max(1, prmBufferCount);
    if (count == bufferCount_)
    {
        return;
    }
    // While closed, the count is only stored for the next open.
    if (buffers_.empty())
    {
        bufferCount_ = count;
        return;
    }
    if (count < bufferCount_)
    {
        // Rows leave from the start while the active one is not the first, then from the end, so
        // that the active row stays in the window.
        while (recordCount_ > count)
        {
            // Rotating moves the dropped row's buffer to the end of the used part. For 5 rows with
            // active 3 shrinking to 2, three passes leave old rows 3 and 4, with active 0.
            if (activeRecord_ > 0)
            {
                std::rotate(buffers_.begin(), buffers_.begin() + 1, buffers_.begin() + recordCount_);
                --activeRecord_;
            }
            --recordCount_;
        }
        // Buffers shifted, so the cached cursor index no longer matches.
        CursorPosChanged();
        while (static_cast<int>(buffers_.size()) > count + 1)
        {
            TRecordBuffer buffer = buffers_.back();
            buffers_.pop_back();
            FreeRecordBuffer(buffer);
        }
        bufferCount_ = count;
        return;
    }
    AllocateBuffers(count);
    bufferCount_ = count;
    if (recordCount_ > 0)
    {
        // After growing, the window fills forward first, then backward if the end of the data is
        // reached.
        GetNextRecords();
        GetPriorRecords();
    }
}

TRecordBuffer TDataSet::ActiveBuffer() const
{
    return buffers_.empty() ? nullptr : buffers_[static_cast<std::size_t>(activeRecord_)];
}

TRecordBuffer TDataSet::StateBuffer(TRecordBuffer prmFilterBuffer) const
{
    switch (State())
    {
    case dsBrowse:
        // An empty browsing dataset has no buffer to read fields from. In filter state, the
        // caller's buffer is used.
        return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
        return ActiveBuffer();
    case dsCalcFields:
        return CalcBuffer();
    case dsFilter:
        return prmFilterBuffer;
    default:
        return nullptr;
    }
}

TRecordBuffer TDataSet::TempBuffer() const
{
    // Index bufferCount_ is the spare beyond the window.
    return buffers_.empty() ? nullptr : buffers_[static_cast<std::size_t>(bufferCount_)];
}

TRecordBuffer TDataSet::Buffers(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= static_cast<int>(buffers_.size()))
    {
        RaiseListIndexError(prmIndex);
    }
    return buffers_[static_cast<std::size_t>(prmIndex)];
}

void TDataSet::ClearBuffers()
{
    recordCount_ = 0;
    activeRecord_ = 0;
    // -1 marks the cursor as matching no buffer, so the next SetCurrentRecord always repositions.
    currentRecord_ = -1;
    bof_ = true;
    eof_ = true;
}

void TDataSet::ActivateBuffers()
{
    recordCount_ = 1;
    activeRecord_ = 0;
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
}

void TDataSet::MoveBuffer(int prmCurIndex, int prmNewIndex)
{
    if (prmCurIndex == prmNewIndex)
    {
        return;
    }
    TRecordBuffer buffer = buffers_[static_cast<std::size_t>(prmCurIndex)];
    buffers_.erase(buffers_.begin() + prmCurIndex);
    // Rows between the two indices shift by one: MoveBuffer(0, 3) turns [a b c d] into [b c d a].
    buffers_.insert(buffers_.begin() + prmNewIndex, buffer);
}

void TDataSet::SetCurrentRecord(int prmIndex)
{
    // The cached index saves a reposition when the cursor is already on this row.
    if (currentRecord_ == prmIndex)
    {
        return;
    }
    TRecordBuffer buffer = buffers_[static_cast<std::size_t>(prmIndex)];
    // The buffer's flag decides how the cursor reaches it: stored and inserted rows go by their
    // bookmark, and the BOF and EOF markers go to the ends.
    switch (GetBookmarkFlag(buffer))
    {
    case bfCurrent:
    case bfInserted:
        InternalSetToRecord(buffer);
        break;
    case bfBOF:
        InternalFirst();
        break;
    case bfEOF:
        InternalLast();
        break;
    }
    currentRecord_ = prmIndex;
}

void TDataSet::UpdateCursorPos()
{
    if (recordCount_ > 0)
    {
        SetCurrentRecord(activeRecord_);
    }
}

bool TDataSet::GetNextRecord()
{
    TGetMode mode = gmNext;
    if (recordCount_ > 0)
    {
        // The cursor is placed on the window's last row so that gmNext reads the row after it.
        SetCurrentRecord(recordCount_ - 1);
        // A record being inserted at the end is not in the cursor yet: the next one is the
        // cursor's current.
        if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
            GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
        {
            mode = gmCurrent;
        }
    }
    // The fetch goes into the first unused buffer, which is the spare when the window is full.
    const bool found = GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], mode, true) == grOK;
    if (!found)
    {
        // The failed fetch may have moved the cursor away from the last row.
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0)
    {
        ActivateBuffers();
    }
    else if (recordCount_ < bufferCount_)
    {
        ++recordCount_;
    }
    else
    {
        // The window is full: the first row leaves, the new one is the last.
        MoveBuffer(0, recordCount_);
        if (activeRecord_ > 0)
        {
            --activeRecord_;
        }
    }
    currentRecord_ = recordCount_ - 1;
    return true;
}

bool TDataSet::GetPriorRecord()
{
    if (recordCount_ > 0)
    {
        SetCurrentRecord(0);
    }
    const bool found = GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], gmPrior, true) == grOK;
    if (!found)
    {
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0)
    {
        ActivateBuffers();
    }
    else
    {
        // The new row comes first; with a full window the last one leaves.
        MoveBuffer(recordCount_, 0);
        // The active index follows its row; when the window is full and the active row was the
        // last one, that row left and the index stays put.
        if (recordCount_ < bufferCount_)
        {
            ++recordCount_;
            ++activeRecord_;
        }
        else if (activeRecord_ < recordCount_ - 1)
        {
            ++activeRecord_;
        }
    }
    currentRecord_ = 0;
    return true;
}

int TDataSet::GetNextRecords()
{
    int count = 0;
    // Stops at a full window or at the end of the data.
    while (recordCount_ < bufferCount_ && GetNextRecord())
    {
        ++count;
    }
    return count;
}

int TDataSet::GetPriorRecords()
{
    int count = 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord())
    {
        ++count;
    }
    return count;
}

void TDataSet::Resync(TResyncMode prmMode)
{
    CheckActive();
    // Probes go into the spare buffer, so the window is untouched until a row is found.
    TRecordBuffer spare = buffers_[static_cast<std::size_t>(recordCount_)];
    if ((prmMode & rmExact) != 0)
    {
        CursorPosChanged();
        // An exact resync fails when the cursor's record no longer exists.
        if (GetRecord(spare, gmCurrent, true) != grOK)
        {
            DatabaseError(DBText::RecordNotFound, this);
        }
    }
    else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
             GetRecord(spare, gmPrior, false) != grOK)
    {
        ClearBuffers();
        DataEvent(deDataSetChange);
        return;
    }
    // Centring a window of 5 asks for 2 rows before the found one. Otherwise the found row keeps
    // its old index.
    int priors = (prmMode & rmCenter) != 0 ? (bufferCount_ - 1) / 2 : activeRecord_;
    MoveBuffer(recordCount_, 0);
    ActivateBuffers();
    TryFinally(
        [&]
        {
            while (priors > 0 && GetPriorRecord())
            {
                --priors;
            }
            GetNextRecords();
            GetPriorRecords();
        },
        [this] { DataEvent(deDataSetChange); });
}

void TDataSet::Refresh()
{
    // Pending edits are posted or cancelled, and the cursor is put on the active row before the
    // descendant reloads.
    CheckBrowseMode();
    UpdateCursorPos();
    InternalRefresh();
    Resync(0);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TDataSet::First()
{
    CheckBrowseMode();
    Fire(BeforeScroll, this);
    ClearBuffers();
    TryFinally(
        [this]
        {
            InternalFirst();
            // With an empty window, GetNextRecord fetches gmNext without repositioning, so it
            // reads the row after the position InternalFirst set.
            GetNextRecord();
            GetNextRecords();
        },
        [this]
        {
            // Fetching cleared bof_, so it is set again here, even if the fetch raised.
            bof_ = true;
            DataEvent(deDataSetChange);
        });
    Fire(AfterScroll, this);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    Fire(BeforeScroll, this);
    ClearBuffers();
    TryFinally(
        [this]
        {
            InternalLast();
            GetPriorRecord();
            GetPriorRecords();
        },
        [this]
        {
            eof_ = true;
            DataEvent(deDataSetChange);
        });
    Fire(AfterScroll, this);
}

int TDataSet::MoveBy(int prmDistance)
{
    CheckBrowseMode();
    int moved = 0;
    // A move past an end the dataset already sits at, or a move by zero, returns 0 without any
    // scroll events.
    if ((prmDistance > 0 && eof_) || (prmDistance < 0 && bof_) || prmDistance == 0)
    {
        return 0;
    }
    Fire(BeforeScroll, this);
    bof_ = false;
    eof_ = false;
    bool windowChanged = false;
    TryFinally(
        [&]
        {
            while (prmDistance > 0)
            {
                if (activeRecord_ < recordCount_ - 1)
                {
                    ++activeRecord_;
                }
                else if (GetNextRecord())
                {
                    windowChanged = true;
                    // After a fetch, the new row is the window's last, whether the window grew or
                    // the first row left.
                    activeRecord_ = recordCount_ - 1;
                }
                else
                {
                    eof_ = true;
                    break;
                }
                --prmDistance;
                ++moved;
            }
            while (prmDistance < 0)
            {
                if (activeRecord_ > 0)
                {
                    --activeRecord_;
                }
                else if (GetPriorRecord())
                {
                    windowChanged = true;
                    activeRecord_ = 0;
                }
                else
                {
                    bof_ = true;
                    break;
                }
                ++prmDistance;
                --moved;
            }
        },
        [&] { DataEvent(windowChanged || eof_ || bof_ ? deDataSetChange : deDataSetScroll, moved); });
    Fire(AfterScroll, this);
    return moved;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::CheckOperation(const std::function<void()>& prmOperation,
                              const TDataSetErrorEvent& prmErrorEvent)
{
    for (;;)
    {
        try
        {
            // The cursor is synced before every attempt, since a failed attempt may have moved it.
            UpdateCursorPos();
            prmOperation();
            return;
        }
        catch (EAbort&)
        {
            // EAbort passes through untouched, as do exceptions not derived from Exception.
            throw;
        }
        catch (Exception& prmError)
        {
            TDataAction action = daFail;
            if (prmErrorEvent)
            {
                prmErrorEvent(this, prmError, action);
            }
            if (action == daFail)
            {
                throw;
            }
            // daFail rethrows the original error and daAbort turns it into a silent EAbort. Any
            // other action retries the operation.
            if (action == daAbort)
            {
                throw EAbort(L"Operation aborted");
            }
        }
    }
}

void TDataSet::Edit()
{
    if (IsEditing(state_))
    {
        return;
    }
    // Editing an empty dataset starts an insert instead.
    if (recordCount_ == 0)
    {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeEdit, this);
    // The state changes only after InternalEdit succeeds, so a failure leaves the dataset
    // browsing.
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    GetCalcFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit, this);
}

void TDataSet::InitRecord(TRecordBuffer prmBuffer)
{
    InternalInitRecord(prmBuffer);
    ClearCalcFields(prmBuffer);
    // Marks the row as new so that GetBookmark and the cursor treat it as unstored.
    SetBookmarkFlag(prmBuffer, bfInserted);
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert, this);
    Fire(BeforeScroll, this);
}

void TDataSet::EndInsertAppend()
{
    SetState(dsInsert);
    try
    {
        Fire(OnNewRecord, this);
    }
    catch (...)
    {
        // If OnNewRecord raises, the new row is discarded by resyncing in browse state.
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync(0);
        throw;
    }
    // This is reset after OnNewRecord, so defaults set there do not count as changes, and
    // CheckBrowseMode cancels an untouched new row.
    modified_ = false;
    DataEvent(deDataSetChange);
    Fire(AfterInsert, this);
    Fire(AfterScroll, this);
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    // Taken before the buffers move, while the active row is still the current record.
    const TBookmark current = GetBookmark();
    // The spare moves in at the active slot: [a b c s] with active 1 becomes [a s b c]. In a full
    // window of 3, c drops into the spare.
    MoveBuffer(recordCount_, activeRecord_);
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    // The new row stands before the current record, which the cursor returns to on the way.
    if (recordCount_ == 0 || current.empty())
    {
        // An empty dataset marks the row as BOF. A current record without a bookmark keeps the
        // inserted flag.
        SetBookmarkFlag(buffer, recordCount_ == 0 ? bfBOF : bfInserted);
    }
    else
    {
        // The new row carries the current record's bookmark, so repositioning to it lands on the
        // record it stands before.
        SetBookmarkData(buffer, current.data());
    }
    if (recordCount_ < bufferCount_)
    {
        ++recordCount_;
    }
    // Buffers moved, so the cached cursor index is stale.
    CursorPosChanged();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    ClearBuffers();
    // The new row stands alone at slot 0.
    TRecordBuffer buffer = buffers_[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    recordCount_ = 1;
    bof_ = false;
    // Positioning on the EOF row calls InternalLast, so the rows before the new one are fetched
    // from the end of the data.
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::UpdateRecord()
{
    // Set-key state is allowed too. deUpdateRecord lets each link write its pending control input
    // into the fields.
    if (!IsEditing(state_) && state_ != dsSetKey)
    {
        DatabaseError(DBText::NotEditing, this);
    }
    DataEvent(deUpdateRecord);
}

void TDataSet::Post()
{
    UpdateRecord();
    // In set-key state nothing is posted.
    if (!IsEditing(state_))
    {
        return;
    }
    DataEvent(deCheckBrowseMode);
    Fire(BeforePost, this);
    CheckOperation([this] { InternalPost(); }, OnPostError);
    SetState(dsBrowse);
    // Posting fills the window again around the posted record.
    Resync(0);
    Fire(AfterPost, this);
}

void TDataSet::Cancel()
{
    if (!IsEditing(state_))
    {
        return;
    }
    DataEvent(deCheckBrowseMode);
    Fire(BeforeCancel, this);
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterCancel, this);
}

void TDataSet::Delete()
{
    CheckActive();
    // In insert state the unposted row is dropped through Cancel instead of deleting a stored
    // record.
    if (state_ == dsInsert || state_ == dsSetKey)
    {
        Cancel();
        return;
    }
    if (recordCount_ == 0)
    {
        DatabaseError(DBText::DataSetEmpty, this);
    }
    CheckCanModify();
    DataEvent(deCheckBrowseMode);
    Fire(BeforeDelete, this);
    Fire(BeforeScroll, this);
    UpdateCursorPos();
    InternalDelete();
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterDelete, this);
    Fire(AfterScroll, this);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Controls get a chance to save their input first. The pending row is then posted if any data
    // field changed, and cancelled if not.
    DataEvent(deCheckBrowseMode);
    if (IsEditing(state_))
    {
        UpdateRecord();
        if (modified_)
        {
            Post();
        }
        else
        {
            Cancel();
        }
    }
}

void TDataSet::SetFields(const std::vector<System::Variant>& prmValues)
{
    if (!IsEditing(state_))
    {
        DatabaseError(DBText::NotEditing, this);
    }
    // Values go to fields by position. Surplus values are ignored, Empty values leave their field
    // alone, and Null clears it.
    for (std::size_t i = 0; i < prmValues.size() && i < fields_.size(); ++i)
    {
        if (!prmValues[i].IsEmpty())
        {
            fields_[i]->SetValue(prmValues[i]);
        }
    }
}

void TDataSet::AddRecord(const std::vector<System::Variant>& prmValues, bool prmAppend)
{
    if (prmAppend)
    {
        Append();
    }
    else
    {
        Insert();
    }
    try
    {
        SetFields(prmValues);
        UpdateRecord();
        DataEvent(deCheckBrowseMode);
        Fire(BeforePost, this);
        // The row is stored through InternalAddRecord with the append flag, not through
        // InternalPost.
        CheckOperation([this, prmAppend] { InternalAddRecord(ActiveBuffer(), prmAppend); }, OnPostError);
    }
    catch (...)
    {
        // The row was never added: back to browsing the records as they are.
        if (state_ == dsInsert)
        {
            Cancel();
        }
        throw;
    }
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterPost, this);
}

// ---------------------------------------------------------------------------------------------
// Bookmarks and searching

TBookmark TDataSet::GetBookmark()
{
    // A bookmark exists only for a stored row, so inserted, BOF and EOF rows, an empty dataset and
    // a zero bookmark size all give an empty one.
    const bool available = (state_ == dsBrowse || IsEditing(state_)) && !IsEmpty() && bookmarkSize_ > 0 &&
                           GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
    if (!available)
    {
        return TBookmark();
    }
    TBookmark bookmark(static_cast<std::size_t>(bookmarkSize_));
    GetBookmarkData(ActiveBuffer(), bookmark.data());
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& prmBookmark)
{
    // An empty bookmark is ignored without leaving edit state.
    if (prmBookmark.empty())
    {
        return;
    }
    CheckBrowseMode();
    Fire(BeforeScroll, this);
    InternalGotoBookmark(prmBookmark.data());
    // The target row is centred, and the resync raises if the record is gone.
    Resync(rmExact | rmCenter);
    Fire(AfterScroll, this);
}

// The base compares, validates, locates and looks up nothing; descendants with bookmarks or keys
// override these.
int TDataSet::CompareBookmarks(const TBookmark& /*prmBookmark1*/, const TBookmark& /*prmBookmark2*/)
{
    return 0;
}

bool TDataSet::BookmarkValid(const TBookmark& /*prmBookmark*/)
{
    return false;
}

bool TDataSet::Locate(const String& /*prmKeyFields*/, const System::Variant& /*prmKeyValues*/,
                      unsigned /*prmOptions*/)
{
    return false;
}

System::Variant TDataSet::Lookup(const String& /*prmKeyFields*/, const System::Variant& /*prmKeyValues*/,
                                 const String& /*prmResultFields*/)
{
    return System::Variant::Null();
}
