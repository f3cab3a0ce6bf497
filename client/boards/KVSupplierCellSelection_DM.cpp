#include "boards/KVSupplierCellSelection_DM.h"

namespace
{
void DefineTable(TNXRAMTable& prmTable)
{
    prmTable.FieldDefs()->Add(L"CELLID", nxrftString, 30);
    prmTable.FieldDefs()->Add(L"DESCRIPTION", nxrftString, 50);
}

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

TKVSupplierCellSelectionDataModule::TKVSupplierCellSelectionDataModule(TComponent* AOwner) : TKVDataModule(AOwner)
{
    ProductionCellRAMTable = new TNXRAMTable(this);
    ProductionCellRAMTable->SetName(L"ProductionCellRAMTable");
    DefineTable(*ProductionCellRAMTable);
    ProductionCellDataset = Dataset(this, L"ProductionCellDataset", ProductionCellRAMTable);
    ProductionCellDatasetCELLID =
        Field(this, ProductionCellDataset, L"ProductionCellDatasetCELLID", L"CELLID", L"Cell ID", 30);
    ProductionCellDatasetDESCRIPTION =
        Field(this, ProductionCellDataset, L"ProductionCellDatasetDESCRIPTION", L"DESCRIPTION", L"Description", 50);
    SupplierRAMTable = new TNXRAMTable(this);
    SupplierRAMTable->SetName(L"SupplierRAMTable");
    DefineTable(*SupplierRAMTable);
    SupplierDataset = Dataset(this, L"SupplierDataset", SupplierRAMTable);
    SupplierDatasetCELLID = Field(this, SupplierDataset, L"SupplierDatasetCELLID", L"CELLID", L"Code", 30);
    SupplierDatasetDESCRIPTION =
        Field(this, SupplierDataset, L"SupplierDatasetDESCRIPTION", L"DESCRIPTION", L"Description", 50);

    LoadList([this] { return GetServer().GetAllCells(); }, cellsCache_);
    ProductionCellDataset->Open();
    TKVElementWalker cells(L"/GetAllCellsData/ProductionCell");
    while (cells.Next(document_))
    {
        ProductionCellInfo.Node = cells.Current();
        const TKVAttributeReader reader(cells.Current());
        reader.Read(L"CellId", ProductionCellInfo.CellId);
        reader.Read(L"Description", ProductionCellInfo.Description);
        AddRow(*ProductionCellDataset, ProductionCellInfo.CellId, ProductionCellInfo.Description);
    }
    ProductionCellDataset->First();

    LoadList([this] { return GetServer().GetAllSuppliers(); }, suppliersCache_);
    SupplierDataset->Open();
    TKVElementWalker suppliers(L"/GetAllSuppliersData/Supplier");
    while (suppliers.Next(document_))
    {
        SupplierInfo.Node = suppliers.Current();
        const TKVAttributeReader reader(suppliers.Current());
        reader.Read(L"Code", SupplierInfo.Code);
        reader.Read(L"Description", SupplierInfo.Description);
        AddRow(*SupplierDataset, SupplierInfo.Code, SupplierInfo.Description);
    }
    SupplierDataset->First();
}

TKVSupplierCellSelectionDataModule::~TKVSupplierCellSelectionDataModule()
{
    SupplierInfo.Node = MSXML::DOMNode();
    ProductionCellInfo.Node = MSXML::DOMNode();
    cellsCache_.Delete();
    suppliersCache_.Delete();
}

void TKVSupplierCellSelectionDataModule::LoadList(const std::function<String()>& Ask, TKVCacheFile& Cache)
{
    String text;
    try
    {
        text = Ask();
    }
    catch (const EOleException& error)
    {
        RaiseServerError(error);
    }
    Cache.Save(text);
    LoadDocumentText(document_, text);
}

void TKVSupplierCellSelectionDataModule::AddRow(TNXMemoryDataset& Dataset, const String& Code,
                                                const String& Description)
{
    Dataset.Insert();
    Dataset.FieldByName(L"CELLID")->SetAsString(Code);
    Dataset.FieldByName(L"DESCRIPTION")->SetAsString(Description);
    Dataset.Post();
}
