/*
 * Routes every URL opening through a replaceable hook held in a function-local static; with no
 * hook set, QDesktopServices opens the address.
 */
#include "app/UrlOpener.h"

#include <utility>

#include <QDesktopServices>

namespace {

UrlOpenerHook& Hook()
{
    static UrlOpenerHook hook;
    return hook;
}

} // namespace

bool OpenUrl(const QUrl& url)
{
    if (Hook())
        return Hook()(url);
    return QDesktopServices::openUrl(url);
}

UrlOpenerHook SetUrlOpenerHook(UrlOpenerHook hook)
{
    // Handing back the old hook lets a caller restore it.
    return std::exchange(Hook(), std::move(hook));
}
