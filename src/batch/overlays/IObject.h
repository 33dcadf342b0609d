#pragma once

#include <memory>
#include <string>

#include "framework/CPoint.h"
#include "framework/CRect.h"
#include "framework/CRectTracker.h"

namespace Magick {
class Image;
}

class CArchive;
class QPainter;
class QWidget;

// An overlay stamped onto converted photos. The rectangle (m_rect) lives in
// the preview's client coordinates; the anchor is where the overlay sits
// relative to the filtered picture's top-left corner, and is what the
// conversion uses. Overlays belong to the batch document and are used on the
// user-interface thread; the conversion works on clones and only calls Render.
class IObject : public CRectTracker
{
public:
    // Largest coordinate or size of an overlay a settings file may give.
    static constexpr int kMaxCoordinate = 16384;

    IObject();
    ~IObject() override;

    void OnChangedRect(const CRect& rectOld) override;

    virtual std::unique_ptr<IObject> Clone() const = 0;
    virtual void GetBounds(RECT* r) const;
    // Hides CRectTracker::Draw, which draws only the outline and handles: a
    // view calls both.
    virtual void Draw(QPainter* dc) const = 0;
    virtual void Update() = 0;
    // What a hidden overlay needs after a load: its rectangle, without the
    // pictures that only showing it needs. By default the whole Update.
    virtual void UpdateRect() { Update(); }
    virtual void EditProperties(QWidget* parent) = 0;
    virtual void Load(CArchive& ar);
    virtual void Store(CArchive& ar) const;
    virtual void Reset();
    // Composites the overlay onto `image` with its top-left corner at (x, y)
    // and the size of its rectangle. Builds everything it needs itself, so a
    // clone may render on another thread.
    virtual void Render(Magick::Image& image, int x, int y) const = 0;
    // Reads now what Render takes from files, so that a conversion does it
    // before its own picture holds room in the decode budget; Render does it
    // itself when nothing did. May throw what Render throws.
    virtual void PrepareRender() const {}
    // Why Render would leave this enabled overlay out (its picture file gone
    // or unreadable), in the failure summary's words; empty when it stamps.
    // Asked after PrepareRender, whose reading it reports on.
    virtual std::string RenderFailure() const { return {}; }

    // Enabled byte, rectangle, anchor, the own fields, then Update (only
    // UpdateRect for an overlay loaded hidden).
    void LoadState(CArchive& ar);

    // The tracker's drag. A drag cancelled with Escape or the right button
    // also puts the anchor and whatever the drag changed back, so that the
    // overlay is not stamped where the user did not leave it.
    bool Track(QWidget* wnd, CPoint pt, bool bAllowInvert = false, QWidget* clipTo = nullptr);

    bool m_bEnabled = false;
    QWidget* m_pOwner = nullptr; // not owned; repainted while the overlay is dragged
    RECT m_rectBounds;
    POINT m_ptAnchor;

protected:
    IObject(const IObject& other);

    // Around Track: remember what a drag may change, and put it back when
    // the drag was cancelled (the rectangle is already back then).
    virtual void BeginTrack() {}
    virtual void CancelTrack() {}
    IObject& operator=(const IObject&) = delete;

    // A copy that shares no pixel storage with `image`, for clones handed to
    // another thread.
    static Magick::Image DetachedCopy(const Magick::Image& image);
};
