#pragma once

// Limits of the image library, set in one place.
//
// Threads: the library runs its pixel loops on OpenMP teams, and the size of
// a team is a property of the thread that starts the work, not of the
// process. A limit set on one thread does not reach threads started before or
// after it, so every thread that does image work sets its own: the
// conversion's workers and the thumbnail loaders set one thread each (a team
// costs more than it gives on small pictures and under load).
namespace ImageLibraryLimits {

// Image work started on the calling thread from now on uses at most
// `threads` threads (at least 1). Other threads keep theirs. Raising it is
// safe only for pictures made after the raise: a picture made under a lower
// limit crashes a larger team (see ImageLibraryThreadScope).
void SetThreadLimit(int threads);

// The calling thread's current limit.
int ThreadLimit();

// The threads this machine runs at once (at least 1).
int HardwareThreads();

} // namespace ImageLibraryLimits
