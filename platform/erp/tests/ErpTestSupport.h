/*
 * Each test built on ErpTest gets a new temporary folder named in PLANDECK_HOME, a multithreaded
 * COM apartment with the ERP components registered, and an ErpFixture database file inside that
 * folder. All of this is torn down in reverse order after the test. Tests reach components only
 * through IDispatch. Create resolves a name to a CLSID, Invoke and Call pack arguments into
 * DISPPARAMS, and Object, Text and Walk unwrap the answers. Criteria assembles a
 * selection-criteria object from several such components. ErrorText reads whatever error the last
 * refused call left on the thread.
 */
#pragma once

// What the ERP tests share: a private installation folder (registry store), the components
// registered, a fixture database, and short forms of late-bound calls.

#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/ProgId.h"
#include "com/Utf.h"
#include "erp/ErpComponents.h"
#include "erp/ErpFixture.h"
#include "erp/ErpHelperInterfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class ErpTest : public ::testing::Test
{
protected:
    // The environment variable is set before RegisterErpComponents and the fixture run, so both
    // see the new folder.
    ErpTest()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the buffer itself becomes the folder's
        // name. A null return means no folder exists, and the constructor throws.
        std::string pattern = (std::filesystem::temp_directory_path() / "plandeck-erp-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = pattern;
        setenv("PLANDECK_HOME", dir_.c_str(), 1);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        RegisterErpComponents();
        erp_ = std::make_unique<ErpFixture>(dir_ + "/erp.db");
    }
    ~ErpTest() override
    {
        // The fixture is released before CoUninitialize and before the folder is removed, so its
        // database is closed when remove_all deletes the file. A failed removal is swallowed into
        // ignored.
        erp_.reset();
        CoUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        unsetenv("PLANDECK_HOME");
    }

    ErpFixture& Erp() { return *erp_; }
    const std::string& Dir() const { return dir_; }

    // By ProgID, or by CLSID text when it starts with "{".
    static HRESULT TryCreate(const std::wstring& name, ComPtr<IDispatch>* object)
    {
        CLSID clsid = GUID_NULL;
        // A leading brace is parsed as CLSID text. Any other name goes through the ProgID lookup,
        // whose failure is returned without creating anything.
        const HRESULT hr =
            name[0] == L'{' ? CLSIDFromString(name, &clsid) : CLSIDFromProgID(name.c_str(), &clsid);
        if (FAILED(hr))
        {
            return hr;
        }
        return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, object->PutVoid());
    }
    static ComPtr<IDispatch> Create(const std::wstring& name)
    {
        ComPtr<IDispatch> object;
        const HRESULT hr = TryCreate(name, &object);
        EXPECT_EQ(hr, S_OK) << "creating " << std::string(name.begin(), name.end());
        return object;
    }
    // A manager with the company handed over.
    ComPtr<IDispatch> Manager(const std::wstring& progId, DISPID busComponent)
    {
        // The company "100" is handed to the dispid the caller names, because each manager exposes
        // that call at its own dispid.
        ComPtr<IDispatch> manager = Create(progId);
        Call(manager.get(), busComponent, {Variant(L"100")});
        return manager;
    }

    static HRESULT Invoke(IDispatch* object, DISPID id, std::vector<Variant> args, Variant* result,
                          uint16_t flags = DISPATCH_METHOD)
    {
        // IDispatch::Invoke takes arguments last-first, so for {cell, day, lbid, item} rgvarg[0]
        // is item and rgvarg[3] is cell. No named arguments are passed.
        std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<uint32_t>(reversed.size()), 0};
        Variant ignored;
        // When the caller gives no result, the answer lands in a local that is dropped.
        return object->Invoke(id, GUID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &params,
                              result ? result->Out() : ignored.Out(), nullptr, nullptr);
    }
    static Variant Call(IDispatch* object, DISPID id, std::vector<Variant> args = {},
                        uint16_t flags = DISPATCH_METHOD)
    {
        Variant result;
        const HRESULT hr = Invoke(object, id, std::move(args), &result, flags);
        // Any HRESULT other than S_OK is recorded as a test failure, but the result is still
        // returned, so the test goes on.
        EXPECT_EQ(hr, S_OK) << "dispid " << id;
        return result;
    }
    static std::wstring Text(IDispatch* object, DISPID id)
    {
        const Variant value = Call(object, id);
        EXPECT_EQ(value.vt, VT_BSTR) << "dispid " << id;
        return value.vt == VT_BSTR ? BstrToWide(value.bstrVal) : L"";
    }
    static ComPtr<IDispatch> Object(const Variant& value)
    {
        // Any answer that is not a dispatch becomes an empty pointer, which callers can test
        // before using it.
        return value.vt == VT_DISPATCH ? ComPtr<IDispatch>(value.pdispVal) : ComPtr<IDispatch>();
    }
    static Variant ObjectArg(IDispatch* object)
    {
        Variant value;
        value.vt = VT_DISPATCH;
        value.pdispVal = object;
        // The AddRef gives the variant a reference of its own alongside the caller's.
        object->AddRef();
        return value;
    }
    static std::vector<ComPtr<IDispatch>> Walk(IDispatch* enumeration, int fetchSize = 0)
    {
        std::vector<ComPtr<IDispatch>> elements;
        if (fetchSize > 0)
        {
            // A positive fetchSize is sent at dispid 3 before walking. Zero leaves the
            // enumeration's own setting.
            Call(enumeration, 3, {Variant(int32_t{fetchSize})});
        }
        // Dispid 1 asks whether another element exists and dispid 2 fetches it. The guard stops
        // the loop after 100000 elements, so an enumeration that never answers false cannot hang
        // the test.
        for (int guard = 0; guard < 100000; ++guard)
        {
            const Variant more = Call(enumeration, 1);
            EXPECT_EQ(more.vt, VT_BOOL);
            if (more.boolVal == VARIANT_FALSE)
            {
                break;
            }
            elements.push_back(Object(Call(enumeration, 2)));
        }
        return elements;
    }
    static ComPtr<IDispatch> Date(const std::wstring& slashed)
    {
        ComPtr<IPDDateConverter> converter;
        CLSID clsid = GUID_NULL;
        CLSIDFromProgID(L"PDHelper.DateConverter", &clsid);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IPDDateConverter::Iid, converter.PutVoid()),
                  S_OK);
        BStr text(slashed);
        ComPtr<IDispatch> date;
        EXPECT_EQ(converter->TextToDate(text.get(), date.Put()), S_OK);
        return date;
    }
    static std::wstring DateText(IDispatch* date)
    {
        ComPtr<IPDDateConverter> converter;
        CLSID clsid = GUID_NULL;
        CLSIDFromProgID(L"PDHelper.DateConverter", &clsid);
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IPDDateConverter::Iid, converter.PutVoid());
        BStr text;
        EXPECT_EQ(converter->DateToText(date, text.Out()), S_OK);
        return text.ToWide();
    }

    struct Range
    {
        std::wstring field, from, to;
    };
    // A criteria object over [from, to) with these ranges and output columns.
    static ComPtr<IDispatch> Criteria(const std::wstring& from, const std::wstring& to,
                                      const std::vector<Range>& ranges = {},
                                      const std::vector<std::wstring>& columns = {})
    {
        // The period takes from at 113 and to at 105 and is attached at 105. Each Range becomes a
        // parameter added to the In object. In and Out are attached at 118 and 117 even when they
        // are empty.
        ComPtr<IDispatch> criteria = Create(L"NetListSelectionCriteria.NetListSelectionCriteria");
        ComPtr<IDispatch> period = Create(L"NetListSelectionCriteria.NetListPeriod");
        Call(period.get(), 113, {ObjectArg(Date(from).get())});
        Call(period.get(), 105, {ObjectArg(Date(to).get())});
        Call(criteria.get(), 105, {ObjectArg(period.get())});
        ComPtr<IDispatch> in = Create(L"NetListSelectionCriteria.NetListIn");
        for (const Range& range : ranges)
        {
            ComPtr<IDispatch> parameter = Create(L"NetListSelectionCriteria.NetListParameter");
            Call(parameter.get(), 118, {Variant(range.field)});
            Call(parameter.get(), 116, {Variant(range.from)});
            Call(parameter.get(), 105, {Variant(range.to)});
            Call(in.get(), 102, {ObjectArg(parameter.get())});
        }
        Call(criteria.get(), 118, {ObjectArg(in.get())});
        ComPtr<IDispatch> out = Create(L"NetListSelectionCriteria.NetListOut");
        for (const std::wstring& column : columns)
        {
            Call(out.get(), 110, {Variant(column)});
        }
        Call(criteria.get(), 117, {ObjectArg(out.get())});
        return criteria;
    }
    // The thread's error description (and the error object is cleared).
    static std::wstring ErrorText()
    {
        // Gives an empty string when the thread holds no error details.
        const auto details = TakeErrorDetails();
        return details ? details->description : L"";
    }

private:
    std::string dir_;
    std::unique_ptr<ErpFixture> erp_;
};
