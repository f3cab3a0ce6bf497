#pragma once

// Memory of a long buffer that is written once from end to end (a long answer as it arrives, the
// text read out of it): the kernel is asked to map it in large pages, which spares a page fault
// every 4 KiB. Where faults are dear (on a virtual machine a fault costs as much as writing the
// page) that is most of the time a long answer takes. Only a buffer of several large pages is
// worth it; the advice is a hint, and nothing fails without it.

#include <cstddef>

void PreferHugePages(void* data, size_t bytes);
