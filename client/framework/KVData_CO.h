#pragma once
// The automation object of a data window: the base of the board objects. Created from outside as
// class KVData it has no window.
#include "framework/KVBase_CO.h"

template <class I> class TKVDataImpl : public TKVBaseImpl<I>
{
};

class TKVData final : public TKVDataImpl<IKVData>
{
};
