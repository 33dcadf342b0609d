#pragma once

#include <cstddef>
#include <cstdint>

// How the process keeps the memory that pictures free. A decoded photo is one
// block of about 10 bytes a pixel (120 MB at 12 megapixels). The C library
// maps every block that large afresh and unmaps it at its free, so each file
// of a conversion pays the kernel again to fault the same memory in; keeping
// all freed memory in its heap instead (one arena, no trims) cost the threads
// their allocator scaling and left the idle process holding gigabytes.
//
// So blocks of kLargeBlockBytes and more come from an address range of this
// process's own, and everything smaller stays with the C library and its
// defaults (an arena per thread, its own trimming). A freed large block goes
// back to the system soon after, on a thread of this module's own, except
// while a KeepScope is open: then it stays resident for the next picture,
// until the last scope closes and that thread gives it back. The window
// thread never waits for the kernel or a trim.
//
// Under the sanitizers (their allocators replace the C library's) the range
// is off and every block is the sanitizer's; the scopes and give-backs still
// run, with nothing to give.
namespace PixelMemory {

constexpr std::size_t kLargeBlockBytes = std::size_t(1) << 20;

// The process's settings, once, from main (the program's, the tests', every
// benchmark's) before any thread starts: after it, large blocks come from the
// range. Calling it again does nothing.
void ApplyProcessPolicy();

// Whether large blocks come from the range (false before ApplyProcessPolicy,
// under a sanitizer, or when the range could not be reserved).
bool OwnRangeActive();

// Open around work that frees pictures and soon needs the same again (a
// conversion run, a folder of big pictures being read): while any scope is
// open, freed large blocks stay resident. The last one to close asks for a
// give-back. Any thread; scopes of several threads overlap freely.
class KeepScope
{
public:
    KeepScope();
    ~KeepScope();
    KeepScope(const KeepScope&) = delete;
    KeepScope& operator=(const KeepScope&) = delete;
};

// Asks for the freed memory that is kept (the range's resident free blocks,
// the C library's free pages) to go back to the system, on this module's own
// thread; returns at once. Skipped while a KeepScope is open: that work keeps
// it and gives it back when it ends. Any thread.
void ReturnFreedMemory();

// Waits until every give-back asked for so far has run. Not on the window
// thread (tests and benchmarks).
void WaitForReturnedMemory();

// Bytes the process holds freed, resident and ready for reuse: the range's
// kept blocks and the C library's free memory. The kernel's MemAvailable does
// not count them, yet the process's next pictures can use them. Any thread.
std::int64_t KeptBytes();

// What the range holds now: resident free bytes kept for reuse, bytes in use.
struct RangeFigures
{
    std::int64_t keptBytes = 0;
    std::int64_t usedBytes = 0;
};
RangeFigures Range();

} // namespace PixelMemory
