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
    // Only web addresses: the link text is ours, but keep the opener from
    // ever starting a local program.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    if (Hook())
        return Hook()(url);
    return QDesktopServices::openUrl(url);
}

UrlOpenerHook SetUrlOpenerHook(UrlOpenerHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}
