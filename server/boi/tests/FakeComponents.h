#pragma once
// The ERP's components as the tests set them up: fakes registered under their ProgIDs in the
// in-process component table (each creation hands out the object the test gave), a date converter
// whose date objects carry their time as text, and a server clock that answers the times of a list
// in turn. The calling thread is initialised for components while the object lives; the
// registrations end with it.
#include "boi/PDBOIDateConverter.h"
#include "boi/tests/FakeDispatch.h"

#include "com/Guid.h"

#include <functional>
#include <string>
#include <vector>

class FakeComponents
{
public:
    FakeComponents();
    ~FakeComponents();
    FakeComponents(const FakeComponents&) = delete;
    FakeComponents& operator=(const FakeComponents&) = delete;

    // Every creation of the ProgID hands out the object.
    void Register(const std::wstring& prmProgId, IUnknown* prmObjectP);
    // Every creation of the ProgID fails.
    void Refuse(const std::wstring& prmProgId);
    // The CLSID the ProgID was registered under.
    CLSID ClassOf(const std::wstring& prmProgId) const;

    // A date object of the converter: its tag is the time text.
    static ComPtr<FakeDispatch> Date(const std::wstring& prmText);
    // "PDHelper.DateConverter" turning the dates above into their texts and back.
    IPDDateConverter* Converter() const { return converterP_.get(); }
    // Registers the converter and a server clock that answers prmTimes in turn (the last one again
    // when they run out); each answer is logged as "clock(<time>)".
    void RegisterServices(std::vector<std::wstring> prmTimes);
    const std::shared_ptr<FakeDispatch::CallLog>& Log() const { return logP_; }

private:
    std::vector<CLSID> registered_;
    ComPtr<IPDDateConverter> converterP_;
    std::shared_ptr<FakeDispatch::CallLog> logP_;
};
