#pragma once
// The toolkit's offscreen platform (an unattended run, the tests, the benchmarks) says each time
// what it cannot do for a window: raise it, pass its size hints on, grab the keyboard, set a mask;
// without a session it also says where it keeps its runtime files.
// Those notices are about the platform, not about the program. Every start of the toolkit calls
// this first: it drops them on the offscreen platform and passes every other message of the toolkit
// on unchanged.
void FilterPlatformNotices();
