#pragma once
// Access to a knowledge base by name. Its file is the configuration's key of that name in the
// section "KnowledgeBases" (relative to the configuration file's folder), else the name with
// ".pl" beside the configuration file.
#include "halcyn/HCString.h"

class DXParser;
class DXTransaction;
class HCConfigFile;

class DXAccessParser
{
public:
    DXAccessParser(DXTransaction* prmTrnP, const HCString& prmName);

    // The loaded knowledge base; null when it does not load (the errors are logged; the next call
    // tries again), a file refused by its place or owner with the reason in prmRefusal. The
    // configuration is the one the caller read (and checked) already: it is not read again.
    DXParser* GetParser(const HCConfigFile& prmConfig, HCString* prmRefusal = nullptr);
    // The same for the configuration file at a path, read here (the tools' and the tests' way). The
    // flag is accepted for the callers' sake and changes nothing.
    DXParser* GetParser(const HCString& prmConfigFile, bool prmFlag);

    // The file the configuration names for the knowledge base.
    static HCString FindFile(const HCConfigFile& prmConfig, const HCString& prmName);
    static HCString FindFile(const HCString& prmConfigFile, const HCString& prmName);

private:
    DXTransaction* trnP_;
    HCString name_;
};
