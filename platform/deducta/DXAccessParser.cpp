/*
 * Finds a knowledge base's file through a config file and loads the named parser, taking the
 * shared load mutex only when it is not yet loaded. GetParser returns the parser, or nullptr when
 * loading fails.
 */
#include "deducta/DXAccessParser.h"

#include "deducta/DXParser.h"
#include "halcyn/HCConfigFile.h"
#include "halcyn/HCPath.h"

#include <mutex>

namespace
{
// A config that does not load is replaced by an empty one under the same path, so defaults apply
// and relative files still resolve beside it.
HCConfigFile Read(const HCString& prmConfigFile)
{
    HCConfigFile config;
    if (!config.Load(prmConfigFile))
        config.LoadFromBytes(std::string(), prmConfigFile);
    return config;
}
} // namespace

DXAccessParser::DXAccessParser(DXTransaction* prmTrnP, const HCString& prmName)
    : trnP_(prmTrnP), name_(prmName)
{
}

HCString DXAccessParser::FindFile(const HCConfigFile& prmConfig, const HCString& prmName)
{
    // Example: for name "tax" with no KnowledgeBases entry, the file is "tax.pl" in the config's
    // folder. A path starting with the separator is returned unchanged.
    HCString file = prmConfig.Get(L"KnowledgeBases", prmName);
    if (file.empty())
        file = prmName + L".pl";
    if (!file.empty() && file[0] == HCPath::separator)
        return file;
    HCString folder = HCPath::GetDirectory(prmConfig.GetPath());
    return folder.empty() ? file : HCPath::Combine(folder, file);
}

HCString DXAccessParser::FindFile(const HCString& prmConfigFile, const HCString& prmName)
{
    return FindFile(Read(prmConfigFile), prmName);
}

DXParser* DXAccessParser::GetParser(const HCConfigFile& prmConfig, HCString* prmRefusal)
{
    DXParser* parserP = DXParser::GetParser(name_);
    // Checked before locking, so a loaded parser comes back without taking the mutex.
    if (parserP->IsLoaded())
        return parserP;
    std::lock_guard<std::mutex> lock(DXParser::GetLoadMutex());
    return parserP->Load(trnP_, FindFile(prmConfig, name_), prmRefusal) ? parserP : nullptr;
}

DXParser* DXAccessParser::GetParser(const HCString& prmConfigFile, bool)
{
    // The bool is ignored and no refusal text is asked for.
    return GetParser(Read(prmConfigFile));
}
