#pragma once
// The base of every board data module: the server of the main window, the small server queries all
// boards use, the board time stamp of the document last loaded, and display-text handlers that the
// boards bind to their dataset fields.
#include "framework/KVServerChange.h"
#include "framework/Ostrel_TLB.h"
#include "vcl/forms/TDataModule.h"

class TField;

class TKVDataModule : public TDataModule
{
    VCL_CLASS(TKVDataModule, TDataModule)

    explicit TKVDataModule(TComponent* AOwner);

    // The stamp of the document last loaded, replaced by the stamp of each accepted change.
    TDateTime TimeStamp = 0;

    // The main window's server, connected again first when it was lost.
    Ostrel_TLB::TCOMIOstrelManager GetServer() const;
    // The server's date ("yyyy/mm/dd").
    TDateTime GetPDDate();
    // The server's refresh rate in milliseconds.
    int GetClientRefreshRate();
    // Asks the server to apply the ERP's changes now. A server error is shown and goes no further;
    // other errors propagate. The cursor is restored in every case.
    void ForceNetListRefresh();
    // The server's integrity report, saved as "CheckIntegrity.log" in the current folder.
    void CheckIntegrity();

    // Field display texts: a float with thousands separators and two decimals (two decimals alone
    // for editing), a date in the short date format (empty when not after 0), a duration in the
    // client's coding of the record's "TIMEUNIT" (1 minutes, 2 hours). Null gives "".
    void FloatFieldGetText(TField* Sender, String& Text, bool DisplayText);
    void DateFieldGetText(TField* Sender, String& Text, bool DisplayText);
    void DurationFieldGetText(TField* Sender, String& Text, bool DisplayText);

    // The board's poll is out.
    bool PollOut() const { return watched_ != nullptr && watched_->Asking(); }
    // The document last loaded came over the main window's present connection (also before the
    // first, and for a module that watches nothing).
    bool LoadedOverThisConnection() const { return watched_ == nullptr || watched_->FromThisConnection(); }
    // Whether the board may send a change now; the server is connected again first when it was
    // lost, which raises when it cannot be. Not when the document came over an earlier connection:
    // the board reloads from the server it reaches now before it changes anything (the refusal has
    // no text: the status bar says so). Nor, for a change that sends the board's stamp (Stamped),
    // when the board knows it is stale: the refusal is the server's own for such a change.
    bool MayChange(bool Stamped, TKVRefusal& Refusal);
    // One change of the board when it may send it (TryServerChange); false, with the refusal, when
    // it was not sent or the server refused it.
    bool TryChange(bool Stamped, const std::function<void()>& Change, TKVRefusal& Refusal);
    // The same, the refusal shown.
    bool RunChange(bool Stamped, const std::function<void()>& Change);

protected:
    // A board's poll: takes what it asks about on the window thread and gives the call that asks
    // it, which runs on a thread of its own (TKVServerCalls::Ask) with the server it is given.
    using TKVServerQuestion = std::function<int(const Ostrel_TLB::TCOMIOstrelManager& Server)>;
    // The board's stale check: Question is asked in the background, never while the server is gone
    // or the window waits for another call; a document of an earlier connection is stale, and a
    // poll that finds the server gone says so.
    void WatchServer(TKVStaleCheck& StaleCheck, std::function<TKVServerQuestion()> Question);

private:
    TKVStaleCheck* watched_ = nullptr;
};

// The display texts the data module's and the data dialog's handlers share.
void DateDisplayText(TField* Sender, String& Text);
// A duration by the record's "TIMEUNIT" field in the given coding; "Invalid time unit" for another
// unit.
void DurationDisplayText(TField* Sender, String& Text, int MinutesUnit, int HoursUnit);
