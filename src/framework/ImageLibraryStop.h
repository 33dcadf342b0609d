#pragma once

#include <atomic>

// Ends image work nobody waits for. The library reports progress through one
// process-wide monitor; the handler installed here makes an operation of a
// thread that carries a raised stop flag end at its next report.
//
// A stopped operation does not always throw: most readers return a picture
// with the rest of its rows unread, and a resize or blur may leave the
// picture as it was. So code that stops must not use what a stopped call
// gave: call ThrowIfRequested() (or test Requested()) after the library
// returns. Writers do throw. The PNG and WebP readers of this library ignore
// the monitor and always decode to the end.
//
// Threads: the flag belongs to the thread that opened the scope. The
// library's own OpenMP helpers carry none, so a parallel loop ends when the
// opening thread (which takes part in every team it starts) reports next.
// The flag must outlive the scope; any thread may raise it.
namespace ImageLibraryStop {

// Installs the monitor. Called once at start-up by ImageLibraryLimits::Apply.
void Install();

// While alive, image work started on this thread ends soon after `flag`
// turns true. Scopes nest; the innermost flag is the one looked at.
class Scope
{
public:
    explicit Scope(const std::atomic<bool>& flag);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

// True when the calling thread's innermost flag is raised.
bool Requested();

// Throws Magick::ErrorMonitor ("Stopped") when Requested().
void ThrowIfRequested();

} // namespace ImageLibraryStop
