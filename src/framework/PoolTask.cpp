#include "framework/PoolTask.h"

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define DRAVIK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DRAVIK_TSAN 1
#endif
#endif

#ifdef DRAVIK_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// The starting thread's side: after the task is complete.
void HandOver(void* task)
{
#ifdef DRAVIK_TSAN
    __tsan_release(task);
#else
    (void)task;
#endif
}

// The pool thread's side (or clear()'s): before anything of the task is read.
void TakeOver(void* task)
{
#ifdef DRAVIK_TSAN
    __tsan_acquire(task);
#else
    (void)task;
#endif
}

} // namespace

PoolTask::PoolTask(std::function<void()> work) : m_work(std::move(work))
{
    setAutoDelete(true);
    HandOver(this);
}

PoolTask::~PoolTask()
{
    TakeOver(this);
}

void PoolTask::run()
{
    TakeOver(this);
    if (m_work)
        m_work();
}
