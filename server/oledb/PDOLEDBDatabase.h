#pragma once
// The database that fills the model once, at start-up, from SQL tables named in the configuration.
// It keeps no change list, starts no refresh thread and writes nothing back; its only later SQL
// work is the reason-code list, read afresh on every request.
#include "model/PDDatabase.h"

#include "com/ComError.h"
#include "halcyn/HCString.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ADODB
{
class Connection;
class Recordset;
} // namespace ADODB

class PDCOLEClass;
class PDCOLEReadAhead;

class PDOLEDBDatabase : public PDDatabase
{
public:
    PDOLEDBDatabase();
    // Closes and releases the connection; a failing close is not reported.
    ~PDOLEDBDatabase() override;

    // The five texts are not used: the connection string is the configuration's.
    void Connect(const HCString& prmText1, const HCString& prmText2, const HCString& prmText3,
                 const HCString& prmText4, const HCString& prmText5) override;
    void Load() override;
    // The loader classes of ids 0 to 14, in id order.
    void CreateClasses() override;
    void ApplyNetList() override {}
    long HoldKanban(PDProductionKanban*, const HCString&, bool&) override { return 0; }
    // Appends one line per row of the reason-code table, code and description escaped.
    void GetReasonCodesXML(HCString& prmText) override;
    int GetDatabaseType() const override { return PD_OLEDB_DATABASE; }

    // Kept for the server interface, which sets it after construction; Connect reads the setting
    // itself.
    void SetConnectionString(const HCString& prmConnectionString) { connectionString_ = prmConnectionString; }

    // A new reference to the connection; none before a successful Connect.
    std::shared_ptr<ADODB::Connection> GetConnection() const { return connectionP_; }
    // Runs a statement on the connection; without one, the COM error E_POINTER.
    std::shared_ptr<ADODB::Recordset> OpenRecordset(const HCString& prmStatement) const;

    // The rows of the class's table as read ahead on a connection of their own during this load;
    // none when the class reads its table on the database's connection.
    std::unique_ptr<PDCOLEReadAhead> TakeReadAhead(const PDCOLEClass& prmClass);
    // A test's seam: runs between the first and the last start of the load's read transactions on
    // several connections (nothing runs there when none is given).
    static void SetBetweenSnapshotStarts(std::function<void()> prmHook);
    // Whether loads read their large tables ahead on connections of their own (the default), or
    // every table on the database's connection, as a bench compares.
    static void SetReadAhead(bool prmReadAhead);

    // A setting of the configuration the meta holds; the default without a configuration.
    static HCString GetSetting(const PDMeta* prmMetaP, const wchar_t* prmSection, const wchar_t* prmKey,
                               const wchar_t* prmDefault);
    // "Error Description:...\nError Message:...\n", the tail of every failure text of this back end.
    static HCString DescribeComError(const ComError& prmError);

private:
    // The classes' loads in one snapshot of the database, the large tables read ahead on
    // connections of their own.
    void LoadInOneSnapshot(PDMeta& prmMeta);
    // A connection opened with the connection string; a failure is the load's, the string masked.
    static std::shared_ptr<ADODB::Connection> OpenConnection(const HCString& prmConnectionString);

    std::shared_ptr<ADODB::Connection> connectionP_;
    HCString connectionString_;
    // The configuration's connection string as Connect opened it, for the load's other connections.
    HCString openedWith_;
    // During a load, the read-aheads in class order, until each class takes its own.
    std::vector<std::pair<const PDCOLEClass*, std::unique_ptr<PDCOLEReadAhead>>> readAheads_;
};
