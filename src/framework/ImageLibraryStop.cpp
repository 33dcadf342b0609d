#include "framework/ImageLibraryStop.h"

#include <Magick++.h>

namespace ImageLibraryStop {

namespace {

using namespace MagickLib;

thread_local const std::atomic<bool>* t_flag = nullptr;

// Setting an error into the library's exception here instead makes its PNG
// reader use a picture it has already freed (an abort): callers test the
// flag themselves after the call.
unsigned int Monitor(const char*, const magick_int64_t, const magick_uint64_t, ExceptionInfo*)
{
    return Requested() ? MagickFail : MagickPass;
}

} // namespace

void Install()
{
    MagickLib::SetMonitorHandler(&Monitor);
}

Scope::Scope(const std::atomic<bool>& flag) : m_previous(t_flag)
{
    t_flag = &flag;
}

Scope::~Scope()
{
    t_flag = m_previous;
}

bool Requested()
{
    return t_flag && t_flag->load(std::memory_order_relaxed);
}

void ThrowIfRequested()
{
    if (Requested())
        throw Magick::ErrorMonitor("Stopped");
}

} // namespace ImageLibraryStop
