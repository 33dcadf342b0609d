/*
 * Gives every overlay its shared handling: a default rectangle, copying for clones, loading of the
 * common fields, and drag tracking. The tracker calls OnChangedRect when the rectangle changes. It
 * repaints the old and new bounds in the owner, shifts the anchor by the distance the bounds moved
 * and caches the new bounds. Track wraps the tracker's drag in BeginTrack and, if the drag is
 * cancelled, CancelTrack.
 */
#include "batch/overlays/IObject.h"

#include <algorithm>

#include <QWidget>

#include <Magick++.h>

#include "framework/CArchive.h"

IObject::IObject()
{
    m_rect = CRect(10, 10, 100, 100);
    IObject::Reset();
}

IObject::~IObject() = default;

// The owner is not copied: a clone starts unattached and repaints nothing.
IObject::IObject(const IObject& other)
    : CRectTracker(other), m_bEnabled(other.m_bEnabled), m_pOwner(nullptr), m_rectBounds(other.m_rectBounds),
      m_ptAnchor(other.m_ptAnchor)
{
}

Magick::Image IObject::DetachedCopy(const Magick::Image& image)
{
    Magick::Image copy(image);
    // An empty image is returned as it is; modifyImage gives the copy pixels of its own.
    if (copy.columns() > 0 && copy.rows() > 0)
        copy.modifyImage();
    return copy;
}

void IObject::OnChangedRect(const CRect& /*rectOld*/)
{
    if (!m_pOwner)
        return;
    m_pOwner->update(m_rectBounds.toQRect());
    CRect bounds;
    GetBounds(&bounds);
    m_pOwner->update(bounds.toQRect());
    // If the bounds' left edge moves from 10 to 25, the anchor's x grows by 15.
    m_ptAnchor.x += bounds.left - m_rectBounds.left;
    m_ptAnchor.y += bounds.top - m_rectBounds.top;
    m_rectBounds = bounds;
}

void IObject::GetBounds(RECT* r) const
{
    GetTrueRect(r);
}

void IObject::Load(CArchive& /*ar*/) {}

void IObject::Store(CArchive& /*ar*/) const {}

void IObject::Reset() {}

void IObject::LoadState(CArchive& ar)
{
    quint8 enabled = 0;
    qint32 l = 0, t = 0, r = 0, b = 0, x = 0, y = 0;
    ar >> enabled >> l >> t >> r >> b >> x >> y;
    m_bEnabled = enabled != 0;
    // Bounded so that no sum of them can overflow and no overlay is larger
    // than a picture may be.
    auto bound = [](qint32 v) { return std::clamp<int>(v, -kMaxCoordinate, kMaxCoordinate); };
    m_rect = CRect(bound(l), bound(t), bound(r), bound(b));
    m_ptAnchor = CPoint(bound(x), bound(y));
    Load(ar);
    // A hidden overlay costs nothing but its measure until it is shown.
    if (m_bEnabled)
        Update();
    else
        UpdateRect();
}

bool IObject::Track(QWidget* wnd, CPoint pt, bool bAllowInvert, QWidget* clipTo)
{
    // Saved before the drag, since OnChangedRect moves the anchor during it.
    const CPoint anchor = m_ptAnchor;
    BeginTrack();
    const bool changed = CRectTracker::Track(wnd, pt, bAllowInvert, clipTo);
    if (WasCancelled()) {
        m_ptAnchor = anchor;
        CancelTrack();
        if (m_pOwner) {
            m_pOwner->update(m_rectBounds.toQRect());
            GetBounds(&m_rectBounds);
            m_pOwner->update(m_rectBounds.toQRect());
        }
    }
    return changed;
}
