/*
 * An integer point with x and y, starting at the origin, convertible to and from QPoint and
 * compared member by member.
 */
#pragma once

#include <QPoint>

struct CPoint
{
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    explicit CPoint(const QPoint& p) : x(p.x()), y(p.y()) {}

    QPoint toQPoint() const { return QPoint(x, y); }
    constexpr bool operator==(const CPoint&) const = default;
};

using POINT = CPoint;
