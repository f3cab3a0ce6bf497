/*
 * Builds the two lists of the supplying-source filter, production cells and suppliers, each as a
 * RAM table with CELLID and DESCRIPTION string columns under a memory dataset with two named
 * string fields. The constructor asks the server for each list in turn, keeps the reply in that
 * list's cache file, loads it into the shared document_ and walks its elements to insert one row
 * per element. The cells are read and walked fully before the suppliers are asked for, because
 * both lists pass through the same document. The destructor releases the kept nodes and deletes
 * both cache files.
 */
#include "boards/KVSupplierCellSelection_DM.h"

namespace
{
// Both tables share one layout: a supplier's code also goes into CELLID, so AddRow and the grids
// address either table by the same field names, with sizes matching those given to Field.
void DefineTable(TNXRAMTable& prmTable)
{
    prmTable.FieldDefs()->Add(L"CELLID", nxrftString, 30);
    prmTable.FieldDefs()->Add(L"DESCRIPTION", nxrftString, 50);
}

// The field is owned by prmOwner and is destroyed with the data module; DisplayLabel is the column
// caption a data-aware grid shows, and SetDataSet binds the field to prmDataset as a persistent
// field.
TStringField* Field(TComponent* prmOwner, TNXMemoryDataset* prmDataset, const wchar_t* prmName,
                    const wchar_t* prmFieldName, const wchar_t* prmLabel, int prmSize)
{
    auto* field = new TStringField(prmOwner);
    field->SetName(prmName);
    field->SetFieldName(prmFieldName);
    field->DisplayLabel = prmLabel;
    field->SetSize(prmSize);
    field->SetDataSet(prmDataset);
    return field;
}

TNXMemoryDataset* Dataset(TComponent* prmOwner, const wchar_t* prmName, TNXRAMTable* prmTable)
{
    auto* dataset = new TNXMemoryDataset(prmOwner);
    dataset->SetName(prmName);
    dataset->SetRAMTable(prmTable);
    return dataset;
}
} // namespace

TKVSupplierCellSelectionDataModule::TKVSupplierCellSelectionDataModule(TComponent* AOwner)
    : TKVDataModule(AOwner)
{
    ProductionCellRAMTable = new TNXRAMTable(this);
    ProductionCellRAMTable->SetName(L"ProductionCellRAMTable");
    DefineTable(*ProductionCellRAMTable);
    ProductionCellDataset = Dataset(this, L"ProductionCellDataset", ProductionCellRAMTable);
    ProductionCellDatasetCELLID =
        Field(this, ProductionCellDataset, L"ProductionCellDatasetCELLID", L"CELLID", L"Cell ID", 30);
    ProductionCellDatasetDESCRIPTION = Field(this, ProductionCellDataset, L"ProductionCellDatasetDESCRIPTION",
                                             L"DESCRIPTION", L"Description", 50);
    SupplierRAMTable = new TNXRAMTable(this);
    SupplierRAMTable->SetName(L"SupplierRAMTable");
    DefineTable(*SupplierRAMTable);
    SupplierDataset = Dataset(this, L"SupplierDataset", SupplierRAMTable);
    SupplierDatasetCELLID = Field(this, SupplierDataset, L"SupplierDatasetCELLID", L"CELLID", L"Code", 30);
    SupplierDatasetDESCRIPTION =
        Field(this, SupplierDataset, L"SupplierDatasetDESCRIPTION", L"DESCRIPTION", L"Description", 50);

    // The lambdas defer the server call until LoadList runs it; the list's Info record receives
    // the code, description and node of each element in turn, so after the constructor it holds
    // the last element read.
    FillList([this] { return GetServer().GetAllCells(); }, cellsCache_, *ProductionCellDataset,
             L"/GetAllCellsData/ProductionCell", L"CellId", ProductionCellInfo.CellId,
             ProductionCellInfo.Description, ProductionCellInfo.Node);
    FillList([this] { return GetServer().GetAllSuppliers(); }, suppliersCache_, *SupplierDataset,
             L"/GetAllSuppliersData/Supplier", L"Code", SupplierInfo.Code, SupplierInfo.Description,
             SupplierInfo.Node);
}

// The nodes point into document_, which is destroyed after this body, so they are released first;
// deleting the caches removes both lists' copies when the dialog's data module goes.
TKVSupplierCellSelectionDataModule::~TKVSupplierCellSelectionDataModule()
{
    SupplierInfo.Node = MSXML::DOMNode();
    ProductionCellInfo.Node = MSXML::DOMNode();
    cellsCache_.Delete();
    suppliersCache_.Delete();
}

// Each call replaces the whole content of document_, so one list must be walked before the next is
// loaded; a failing server call or an unparsable reply leaves this method by exception.
void TKVSupplierCellSelectionDataModule::LoadList(const std::function<String()>& Ask, TKVCacheFile& Cache)
{
    const String text = ServerDocument(Ask);
    SaveAndLoadDocument(Cache, document_, text);
}

void TKVSupplierCellSelectionDataModule::FillList(const std::function<String()>& Ask, TKVCacheFile& Cache,
                                                  TNXMemoryDataset& Dataset, const String& Path,
                                                  const String& CodeAttribute, String& Code,
                                                  String& Description, MSXML::DOMNode& Node)
{
    LoadList(Ask, Cache);
    Dataset.Open();
    // The walker visits the elements at Path in document order and Next returns false after the
    // last, so an empty list leaves the dataset open with no rows.
    TKVElementWalker walker(Path);
    while (walker.Next(document_))
    {
        Node = walker.Current();
        const TKVAttributeReader reader(Node);
        reader.Read(CodeAttribute, Code);
        reader.Read(L"Description", Description);
        AddRow(Dataset, Code, Description);
    }
    // The inserts leave the cursor on the last row; First puts it back on the first code.
    Dataset.First();
}

void TKVSupplierCellSelectionDataModule::AddRow(TNXMemoryDataset& Dataset, const String& Code,
                                                const String& Description)
{
    // One Insert and Post per element; the field names are those DefineTable gives both tables.
    Dataset.Insert();
    Dataset.FieldByName(L"CELLID")->SetAsString(Code);
    Dataset.FieldByName(L"DESCRIPTION")->SetAsString(Description);
    Dataset.Post();
}
