#pragma once
// A sanitizer's runtime brings its own operator new, which the linker finds before the pool's: under
// a sanitizer every block comes from the sanitizer's heap and the pool is never asked for one. A test
// of what the pool does with the blocks of operator new skips there.
#include <gtest/gtest.h>

#if defined(PLANDECK_SANITIZE_ADDRESS) || defined(PLANDECK_SANITIZE_THREAD)
#define SKIP_WHERE_THE_POOL_SERVES_NO_NEW()                                                                  \
    GTEST_SKIP() << "under a sanitizer its own operator new serves every block: the pool is never asked"
#else
#define SKIP_WHERE_THE_POOL_SERVES_NO_NEW() static_cast<void>(0)
#endif
