#pragma once
// The data of one InvokeWindow use within a goal, kept on its call state: the question as posted,
// the answer read, whether it waits, and the request it asks for.
#include "deducta/DXSpecificDS.h"
#include "halcyn/HCString.h"

#include <cstdint>

class PDDatabase;

class DXInvokeWindowDS : public DXSpecificDS
{
public:
    HCString request_;
    HCString response_;
    bool waiting_ = false;
    PDDatabase* databaseP_ = nullptr;
    int32_t statusHandle_ = 0;
};
