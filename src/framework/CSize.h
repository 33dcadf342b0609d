/*
 * Plain width-and-height pair, zero by default, built from or turned into a QSize, and compared
 * member by member.
 */
#pragma once

#include <QSize>

struct CSize
{
    int cx = 0;
    int cy = 0;

    constexpr CSize() = default;
    constexpr CSize(int w, int h) : cx(w), cy(h) {}
    explicit CSize(const QSize& s) : cx(s.width()), cy(s.height()) {}

    QSize toQSize() const { return QSize(cx, cy); }
    constexpr bool operator==(const CSize&) const = default;
};

using SIZE = CSize;
