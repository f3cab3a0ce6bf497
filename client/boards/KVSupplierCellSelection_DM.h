#pragma once
// The lists of the supplying-source filter: every production cell and every supplier of the plant,
// read once when the dialog opens, in the server's order (ascending by code), which the dialog's
// prefix search relies on.
#include "framework/KVDataModule_DM.h"
#include "framework/KVDocReader.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"

#include "vcl/db/TStringField.h"

struct TKVSelectSupplierInfo
{
    String Code;
    String Description;
    MSXML::DOMNode Node;
};

struct TKVSelectProductionCellInfo
{
    String CellId;
    String Description;
    MSXML::DOMNode Node;
};

class TKVSupplierCellSelectionDataModule : public TKVDataModule
{
    VCL_CLASS(TKVSupplierCellSelectionDataModule, TKVDataModule)

    // Reads both lists; a server error or a list that does not parse fails the creation.
    explicit TKVSupplierCellSelectionDataModule(TComponent* AOwner);
    ~TKVSupplierCellSelectionDataModule() override;

    TNXRAMTable* ProductionCellRAMTable;
    TNXMemoryDataset* ProductionCellDataset;
    TStringField* ProductionCellDatasetCELLID;
    TStringField* ProductionCellDatasetDESCRIPTION;
    TNXRAMTable* SupplierRAMTable;
    TNXMemoryDataset* SupplierDataset;
    TStringField* SupplierDatasetCELLID;
    TStringField* SupplierDatasetDESCRIPTION;

    const String& CellsCacheFileName() const { return cellsCache_.FileName(); }
    const String& SuppliersCacheFileName() const { return suppliersCache_.FileName(); }

    TKVSelectSupplierInfo SupplierInfo;
    TKVSelectProductionCellInfo ProductionCellInfo;

private:
    // Asks the server for one list, keeps its copy and loads it into the document.
    void LoadList(const std::function<String()>& Ask, TKVCacheFile& Cache);
    // Fills one dataset from the list's elements at Path, their code attribute and description going
    // through the list's record.
    void FillList(const std::function<String()>& Ask, TKVCacheFile& Cache, TNXMemoryDataset& Dataset,
                  const String& Path, const String& CodeAttribute, String& Code, String& Description,
                  MSXML::DOMNode& Node);
    void AddRow(TNXMemoryDataset& Dataset, const String& Code, const String& Description);

    MSXML::DOMDocument document_;
    TKVCacheFile cellsCache_{L"KSBCellsFilter"};
    TKVCacheFile suppliersCache_{L"KSBSuppliersFilter"};
};
