#include "framework/ThreadPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>

void LowerThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    errno = 0;
    // 0: the calling thread, not the whole process, on Linux.
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(nice + 5, 19));
}
