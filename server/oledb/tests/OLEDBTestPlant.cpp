/*
 * Builds a test plant and drives a load. The plant writes the schema into a fresh SQLite file.
 * Settings puts its connection string and the table configuration before a test's own settings.
 * LoadDatabase runs Connect, CreateClasses and Load, keeping a PDException or ComError instead of
 * letting it escape. Failure turns what was kept into text for an assertion message.
 */
#include "oledb/tests/OLEDBTestPlant.h"

#include "model/PDMeta.h"

#include "com/Utf.h"

#include <gtest/gtest.h>

#include <sstream>

// Every table and column list here matches the schema below, so a load with these settings alone
// reads empty tables.
const wchar_t* const oledbTableSettings = LR"(
[TableName]
Item=kvpsm001
Calendar=kvcom010
CalendarLine=kvcom011
ProductionCell=kvpcd001
CellAssignment=kvpcd004
lineBalanceInfo=kvpcd005
Resource=kvpcd002
Adjustment=kvpcd003
SalesOrder=kvkan250
ProductionKanban=kvkan120
SupplierKanban=kvkan110
Schedule=kvpcd006
ReasonCode=kvcom001
[OLEDBFields]
Item=item,dsca,kitm,cwar,ldtm,tunt
Calendar=ccal
CalendarLine=ccal,date,whrs
ProductionCell=cell,dsca,ccal,ctyp,sflt,addc
CellAssignment=cell,seqn,item,efdt,exdt,stme,tunt
lineBalanceInfo=item,lbid,efdt,exdt,dflb,takt,cycl,tunt,nofp,cell
Resource=cell,seqn,efdt,exdt,nofl,noop,perc
Adjustment=date,adty,dutn,tunt,cell
SalesOrder=sono,spno,ddat
ProductionKanban=kbid,seqn,kbst,item,cwar,kbqt,stdt,endt,cell,reco,pkid,pksq,type,hold,orno,orpo,kbct
SupplierKanban=kbid,seqn,item,cwar,kbqt,stdt,endt,bpid,kbst,reco,akdt,rcdt,rldt,pkid,pksq,type,esdt,kbct,puor,puno
Schedule=cell,pono,sdat,kbid,kbsq,dutn,tunt,flln,lbid,squa,cqua,sseq
ReasonCode=reco,dsca
)";

namespace
{
// The demo plant's tables, column for column, without types or constraints.
const char* const schema = R"(
CREATE TABLE kvpsm001 (item, dsca, kitm, cwar, ldtm, tunt);
CREATE TABLE kvcom010 (ccal);
CREATE TABLE kvcom011 (ccal, date, whrs);
CREATE TABLE kvpcd001 (cell, dsca, ccal, ctyp, sflt, addc);
CREATE TABLE kvpcd004 (cell, seqn, item, efdt, exdt, stme, tunt);
CREATE TABLE kvpcd005 (item, lbid, efdt, exdt, dflb, takt, cycl, tunt, nofp, cell);
CREATE TABLE kvpcd002 (cell, seqn, efdt, exdt, nofl, noop, perc);
CREATE TABLE kvpcd003 (date, adty, dutn, tunt, cell);
CREATE TABLE kvcom001 (reco, dsca);
CREATE TABLE kvkan250 (sono, spno, ddat);
CREATE TABLE kvkan120 (kbid, seqn, kbst, item, cwar, kbqt, stdt, endt, cell, reco, pkid, pksq, type, hold, orno,
                       orpo, kbct);
CREATE TABLE kvkan110 (kbid, seqn, item, cwar, kbqt, stdt, endt, bpid, kbst, reco, akdt, rcdt, rldt, pkid, pksq,
                       type, esdt, kbct, puor, puno);
CREATE TABLE kvpcd006 (cell, pono, sdat, kbid, kbsq, dutn, tunt, flln, lbid, squa, cqua, sseq);
)";
} // namespace

std::string OLEDBLoad::Failure() const
{
    std::ostringstream text;
    // The code is written in hex, the form COM result codes are usually read in.
    if (error)
        text << "PDException " << std::hex << error->GetCode() << ": " << error->GetText().ToUtf8();
    // LoadDatabase keeps at most one of the two, so the text has one part, or is empty after a
    // success.
    if (comError)
        text << "ComError " << comError->what();
    return text.str();
}

OLEDBLoad LoadDatabase(const std::wstring& prmSettings)
{
    OLEDBLoad load;
    load.databaseP = std::make_unique<PDOLEDBDatabase>();
    auto configP = std::make_shared<HCConfigFile>();
    configP->LoadFromText(prmSettings);
    // The configuration must be on the meta before Connect, which reads the connection string from
    // it.
    load.databaseP->GetMetaP()->SetConfigFile(configP);
    // The steps run in the server's order; a throw skips the rest, and databaseP stays for the
    // test to inspect.
    try
    {
        load.databaseP->Connect(HCString(), HCString(), HCString(), HCString(), HCString());
        load.databaseP->CreateClasses();
        load.databaseP->Load();
    }
    catch (const PDException& e)
    {
        load.error = e;
    }
    catch (const ComError& e)
    {
        load.comError = e;
    }
    return load;
}

// folder_ is declared before file_, so the folder exists before the path inside it is made.
OLEDBTestPlant::OLEDBTestPlant() : file_(folder_.Path() / "plant.db")
{
    // The tables exist, empty, as soon as the plant is built.
    Sql(schema);
}

void OLEDBTestPlant::Sql(std::string_view prmSql) const
{
    // A fixture is thrown away with its test: it need not survive a crash, and syncing it to disk
    // would cost most of the test's time.
    BuildSqlite(file_, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;" + std::string(prmSql));
}

std::wstring OLEDBTestPlant::Settings(const std::wstring& prmSettings) const
{
    // The connection string comes first, under its own section, followed by the table sections and
    // finally the test's settings.
    return L"[DatabaseConnection]\nConnectionString=" + ConnectionString() + L"\n" + oledbTableSettings +
           prmSettings;
}
