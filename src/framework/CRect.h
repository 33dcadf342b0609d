#pragma once

#include <algorithm>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "framework/CPoint.h"

// A rectangle by its edges, as the program's geometry is written: left and
// top are inside, right and bottom are outside (width = right - left).
// Unlike QRect it may be "inside out" until NormalizeRect is called.
struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    explicit CRect(const QRect& r) : left(r.left()), top(r.top()), right(r.left() + r.width()), bottom(r.top() + r.height()) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    constexpr void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }

    // Orders the corners so that left <= right and top <= bottom.
    constexpr void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    constexpr CRect Normalized() const
    {
        CRect r = *this;
        r.NormalizeRect();
        return r;
    }

    constexpr void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    constexpr void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    constexpr void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }

    // Left and top edges included, right and bottom excluded.
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    // The smallest rectangle holding both; an empty operand is ignored.
    static constexpr CRect Union(const CRect& a, const CRect& b)
    {
        if (a.IsRectEmpty())
            return b.IsRectEmpty() ? CRect() : b;
        if (b.IsRectEmpty())
            return a;
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
    // The common part, or an empty rectangle (all zero) when there is none.
    static constexpr CRect Intersect(const CRect& a, const CRect& b)
    {
        CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
        return r.IsRectEmpty() ? CRect() : r;
    }

    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    QSize Size() const { return QSize(Width(), Height()); }

    constexpr bool operator==(const CRect&) const = default;
};

using RECT = CRect;
