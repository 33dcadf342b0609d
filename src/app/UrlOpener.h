#pragma once

#include <functional>

#include <QUrl>

// The one way the program opens a web address (the about box's link).
bool OpenUrl(const QUrl& url);

// Replaces the desktop's opener (tests); returns the previous one.
using UrlOpenerHook = std::function<bool(const QUrl&)>;
UrlOpenerHook SetUrlOpenerHook(UrlOpenerHook hook);
