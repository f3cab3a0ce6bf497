/*
 * Implements the application object. Its window is the main window when one exists; without one,
 * every window-bound member fails through RequireForm. Each board creation goes through
 * CreateBoard, which makes the object from the class table, links it back to this application
 * object and returns it as a variant. The language and user queries read the main window.
 */
#include "framework/KVClient_CO.h"

#include "framework/KVClassTable_UNT.h"
#include "framework/KVMainWindow.h"

#include "com/Bstr.h"
#include "vcl/rtl/SysExceptions.h"

TKVBaseForm* TKVPlandeck::GetForm() const
{
    return KVMainWindow != nullptr ? &KVMainWindow->Window() : nullptr;
}

void TKVPlandeck::StoreApplication(ComPtr<IKVPlandeck> /*prmApplication*/)
{
    // The application object answers an empty reference and ignores writes.
}

HRESULT TKVPlandeck::CreateBoard(const CLSID& prmClass, const IID& prmInterface, VARIANT* prmBoard)
{
    return kvbase_detail::SafeCall(
        [&]
        {
            ComPtr<IDispatch> board;
            // If any step fails (creating the object, finding IKVBase, or setting the
            // application), it ends in an EOleSysError that SafeCall turns back into that same
            // code. The local board reference then goes out of scope without reaching the caller.
            HRESULT hr = CreateClientObject(prmClass, prmInterface, board.PutVoid());
            if (SUCCEEDED(hr))
            {
                ComPtr<IKVBase> base;
                hr = board->QueryInterface(IKVBase::Iid, base.PutVoid());
                if (SUCCEEDED(hr))
                {
                    // The board keeps this application object, so that its own Application
                    // property leads back here.
                    hr = base->put_Application(InterfaceVariant(this));
                }
            }
            if (FAILED(hr))
            {
                throw EOleSysError(HResultMessage(hr), hr);
            }
            *prmBoard = InterfaceVariant(board.get()).Detach();
        });
}

HRESULT TKVPlandeck::CreateKanbanDetailBoard(VARIANT* Board)
{
    return CreateBoard(CLSID_KVKanbanDetail, IKVKanbanDetail::Iid, Board);
}

HRESULT TKVPlandeck::CreateKanbanDependenciesBoard(VARIANT* Board)
{
    return CreateBoard(CLSID_KVKanbanDependencies, IKVKanbanDependencies::Iid, Board);
}

HRESULT TKVPlandeck::CreateKanbanStatusBoard(VARIANT* Board)
{
    return CreateBoard(CLSID_KVKanbanStatus, IKVKanbanStatus::Iid, Board);
}

HRESULT TKVPlandeck::CreateProductionLevelingBoard(VARIANT* Board)
{
    return CreateBoard(CLSID_KVProductionLeveling, IKVProductionLeveling::Iid, Board);
}

HRESULT TKVPlandeck::CreateCellLeaderBoard(VARIANT* Board)
{
    return CreateBoard(CLSID_KVCellLeader, IKVCellLeader::Iid, Board);
}

HRESULT TKVPlandeck::RegisterForm(VARIANT AFormInterface)
{
    return kvbase_detail::SafeCall(
        [&] {
            // The dynamic_cast to a reference throws std::bad_cast if the main window is not a
            // TKVMainWindow, and SafeCall reports that as E_UNEXPECTED.
            dynamic_cast<TKVMainWindow&>(Form()).AddOpenBoard(InterfaceFromVariant<IKVBase>(AFormInterface));
        });
}

HRESULT TKVPlandeck::UnregisterForm(VARIANT AFormInterface)
{
    return kvbase_detail::SafeCall(
        [&] {
            dynamic_cast<TKVMainWindow&>(Form()).RemoveOpenBoard(
                InterfaceFromVariant<IKVBase>(AFormInterface));
        });
}

HRESULT TKVPlandeck::get_AvailableLanguages(VARIANT* Value)
{
    // An empty list.
    return kvbase_detail::SafeCall([&] { *Value = ::Variant().Detach(); });
}

HRESULT TKVPlandeck::get_CurrentLanguage(BSTR* Value)
{
    return kvbase_detail::SafeCall(
        [&] { *Value = SysAllocWide(dynamic_cast<TKVMainWindow&>(Form()).GetCurrentLanguage()); });
}

HRESULT TKVPlandeck::put_CurrentLanguage(BSTR /*Value*/)
{
    return S_OK; // the language comes from the server; a write does nothing
}

HRESULT TKVPlandeck::get_UserName(BSTR* Value)
{
    return kvbase_detail::SafeCall([&]
                                   { *Value = SysAllocWide(dynamic_cast<TKVMainWindow&>(Form()).UserName); });
}

ComPtr<IKVPlandeck> CreateApplicationObject()
{
    ComPtr<IKVPlandeck> application;
    // This goes through the class table like any board, so it fails with REGDB_E_CLASSNOTREG until
    // the program has set the table.
    const HRESULT hr = CreateClientObject(CLSID_KVPlandeck, IKVPlandeck::Iid, application.PutVoid());
    if (FAILED(hr))
    {
        throw EOleSysError(HResultMessage(hr), hr);
    }
    return application;
}
