#pragma once
// What a control (or another dataset) uses to follow a dataset through a data source: it hears
// the dataset's events as the virtual calls below, knows whether the dataset is active and
// editing, and states how many rows it shows (BufferCount).
#include "vcl/db/DBTypes.h"
#include "vcl/rtl/TObject.h"

class TDataSource;

class TDataLink : public TObject
{
    VCL_CLASS(TDataLink, TObject)

    TDataLink() = default;
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* prmDataSource);
    TDataSet* DataSet() const;
    // The source has an active dataset.
    bool Active() const { return active_; }
    // The dataset is in edit, insert or set-key state.
    bool Editing() const { return editing_; }
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int prmBufferCount);
    // The dataset's current row among the rows in its ring.
    int ActiveRecord() const;
    // Makes another row of the ring the dataset's current one, so that its fields can be read (a
    // grid draws its rows so); the cursor stays where it is. Set it back afterwards.
    void SetActiveRecord(int prmIndex);
    // Rows in the dataset's ring.
    int RecordCount() const;
    // Moves the dataset; the number of rows actually moved.
    int MoveBy(int prmDistance);
    // A read-only link never puts the dataset into edit state.
    bool ReadOnly = false;
    // Puts the dataset into edit state unless the link is read-only; whether it is editing.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    // The rows changed; the base treats it as a change of the record.
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*prmDistance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* /*prmField*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    // A field of the current record changed (nullptr: the record as a whole).
    virtual void RecordChanged(TField* /*prmField*/) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;

    void DataEvent(TDataEvent prmEvent, std::intptr_t prmInfo);
    // Follows the source's state: activation first, then editing.
    void UpdateState();

    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    int bufferCount_ = 1;
};
