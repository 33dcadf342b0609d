#pragma once

#include <type_traits>
#include <utility>

namespace support {

// Installs a test hook through its setter for one scope and puts the one
// before it back when the scope ends, however the test leaves it (a failed
// ASSERT included). Setters that return the previous hook have it restored;
// those that return nothing are given an empty hook.
//   support::ScopedHook guard(&CView::SetPrintDialogHook, [&](QPrinter&, CPrintInfo&) { ... });
template <typename Hook, typename Result> class ScopedHook
{
public:
    using Setter = Result (*)(Hook);

    template <typename F> ScopedHook(Setter set, F&& hook) : m_set(set)
    {
        if constexpr (std::is_void_v<Result>)
            m_set(Hook(std::forward<F>(hook)));
        else
            m_previous = m_set(Hook(std::forward<F>(hook)));
    }
    ~ScopedHook() { m_set(std::move(m_previous)); }

    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Setter m_set;
    Hook m_previous{};
};

template <typename Hook, typename Result, typename F> ScopedHook(Result (*)(Hook), F&&) -> ScopedHook<Hook, Result>;

} // namespace support
