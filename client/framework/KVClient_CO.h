#pragma once
// The client's application object: its window is the main window, and it opens every board. It
// holds no reference to an application object of its own.
#include "framework/KVBase_CO.h"

class TKVPlandeck final : public TKVBaseImpl<IKVPlandeck>
{
public:
    TKVBaseForm* GetForm() const override;

    HRESULT CreateKanbanDetailBoard(VARIANT* Board) override;
    HRESULT CreateKanbanDependenciesBoard(VARIANT* Board) override;
    HRESULT CreateKanbanStatusBoard(VARIANT* Board) override;
    HRESULT CreateProductionLevelingBoard(VARIANT* Board) override;
    HRESULT CreateCellLeaderBoard(VARIANT* Board) override;
    HRESULT RegisterForm(VARIANT AFormInterface) override;
    HRESULT UnregisterForm(VARIANT AFormInterface) override;
    HRESULT get_AvailableLanguages(VARIANT* Value) override;
    HRESULT get_CurrentLanguage(BSTR* Value) override;
    HRESULT put_CurrentLanguage(BSTR Value) override;
    HRESULT get_UserName(BSTR* Value) override;

protected:
    void StoreApplication(ComPtr<IKVPlandeck> prmApplication) override;

private:
    HRESULT CreateBoard(const CLSID& prmClass, const IID& prmInterface, VARIANT* prmBoard);
};

// The main window's application object (a new reference).
ComPtr<IKVPlandeck> CreateApplicationObject();
