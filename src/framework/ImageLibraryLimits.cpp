#include "framework/ImageLibraryLimits.h"

#include <algorithm>
#include <thread>

#include <omp.h>

namespace ImageLibraryLimits {

void SetThreadLimit(int threads)
{
    // The library's own resource call would also overwrite its process-wide
    // figure, which threads with different limits would race on; the team
    // size it reads is this thread's OpenMP setting.
    omp_set_num_threads(std::max(1, threads));
}

int ThreadLimit()
{
    return omp_get_max_threads();
}

int HardwareThreads()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace ImageLibraryLimits
