#pragma once
// The class registry of one database: one loader class per class id, at the position of its id,
// and the configuration the server was started with.
#include "halcyn/HCConfigFile.h"
#include "halcyn/HCPointerVector.h"

#include <cstdint>
#include <memory>

class PDClass;
class PDDatabase;

class PDMeta
{
public:
    explicit PDMeta(PDDatabase* prmDatabaseP) : databaseP_(prmDatabaseP) {}
    // Deletes the classes and releases the configuration.
    ~PDMeta();
    PDMeta(const PDMeta&) = delete;
    PDMeta& operator=(const PDMeta&) = delete;

    PDDatabase* GetDatabaseP() const { return databaseP_; }
    // Owns its classes; a back end appends them in class-id order.
    HCPointerVector<PDClass>& GetClassPV() { return classPV_; }
    const HCPointerVector<PDClass>& GetClassPV() const { return classPV_; }
    // None for an id without a registered class.
    PDClass* GetClassP(int32_t prmClsId) const;

    void SetConfigFile(std::shared_ptr<const HCConfigFile> prmConfigP) { configP_ = std::move(prmConfigP); }
    const std::shared_ptr<const HCConfigFile>& GetConfigFile() const { return configP_; }
    // A setting of the configuration; the default without a configuration.
    HCString GetSetting(const wchar_t* prmSection, const wchar_t* prmKey, const wchar_t* prmDefault) const;

    // Loads every registered class in class-id order, one timed log line each. An exception of a
    // loader ends the load and passes to the caller. What a class left working beside the load
    // (PDDatabase::FinishLoadWork) is done when it returns, however it ends.
    void LoadAll();

private:
    void LoadClasses();

    PDDatabase* databaseP_;
    HCPointerVector<PDClass> classPV_;
    std::shared_ptr<const HCConfigFile> configP_;
};
