#include "deducta/DXAccessParser.h"

#include "deducta/DXParser.h"
#include "halcyn/HCConfigFile.h"
#include "halcyn/HCPath.h"

#include <mutex>

DXAccessParser::DXAccessParser(DXTransaction* prmTrnP, const HCString& prmName)
    : trnP_(prmTrnP), name_(prmName)
{
}

HCString DXAccessParser::FindFile(const HCString& prmConfigFile, const HCString& prmName)
{
    HCConfigFile config;
    config.Load(prmConfigFile);
    HCString file = config.Get(L"KnowledgeBases", prmName);
    if (file.empty())
        file = prmName + L".pl";
    if (!file.empty() && file[0] == HCPath::separator)
        return file;
    HCString folder = HCPath::GetDirectory(prmConfigFile);
    return folder.empty() ? file : HCPath::Combine(folder, file);
}

DXParser* DXAccessParser::GetParser(const HCString& prmConfigFile, bool)
{
    DXParser* parserP = DXParser::GetParser(name_);
    if (parserP->IsLoaded())
        return parserP;
    std::lock_guard<std::mutex> lock(DXParser::GetLoadMutex());
    return parserP->Load(trnP_, FindFile(prmConfigFile, name_)) ? parserP : nullptr;
}
