#pragma once

// How the process keeps memory that pictures have freed. A decoded photo is
// one block of about 10 bytes a pixel (120 MB at 12 megapixels), and the C
// library maps every block that large afresh and unmaps it at its free, so
// each file of a conversion pays the kernel again to fault the same amount
// of memory in. Kept, the next file reuses the pages already there.
namespace PixelMemory {

// Large blocks come from the process's heap and freed memory stays in it.
// Called once at start-up, before any thread is started (the program's main,
// the benchmarks).
void KeepFreedMemory();

// Gives the freed memory that is kept back to the system; what is in use
// stays. Any thread, at a moment when little is in use (the end of a
// conversion).
void ReturnFreedMemory();

} // namespace PixelMemory
