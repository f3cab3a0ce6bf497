// A window program that meets another thread one way, for QueuedCallSanitizerTest: run under the
// thread sanitizer with the run's own options and suppressions, it is reported or silent.
//   thread-in-loop    a call run by the window thread's loop starts a thread, and both write one
//                     plain variable: a race of this program's own, to be reported although both
//                     stacks pass through the toolkit's event loop.
//   posted-from-thread   a thread writes the variable and posts a call that reads it on the window
//                     thread: ordered by the toolkit's queue, never reported.
#include "vcl/forms/TApplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
int plain = 0;
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string mode = argc > 1 ? argv[1] : "";
    TApplication application(argc, argv);
    std::thread other;
    if (mode == "thread-in-loop")
    {
        application.Post(
            [&application]
            {
                std::thread writer([] { plain = 1; });
                plain = 2;
                writer.join();
                application.Terminate();
            });
    }
    else if (mode == "posted-from-thread")
    {
        other = std::thread(
            [&application]
            {
                plain = 1;
                application.Post(
                    [&application]
                    {
                        plain += 1;
                        application.Terminate();
                    });
            });
    }
    else
    {
        std::fprintf(stderr, "usage: %s thread-in-loop|posted-from-thread\n", argv[0]);
        return 2;
    }
    application.Run();
    if (other.joinable())
    {
        other.join();
    }
    std::printf("plain=%d\n", plain);
    return 0;
}
