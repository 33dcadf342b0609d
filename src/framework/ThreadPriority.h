#pragma once

// Background work yields to the user-interface thread: on Linux the nice
// value is per thread, and the threads a lowered thread starts (the image
// library's among them) inherit it. Lowers the calling thread by 5 (at most
// to 19), once: a pooled thread that runs many tasks is lowered only by the
// first.
void LowerThreadPriority();
