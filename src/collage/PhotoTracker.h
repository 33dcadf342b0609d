#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

#include <Magick++.h>

#include "collage/CollageItem.h"
#include "collage/FrameDefinition.h"
#include "collage/FramePictureCache.h"
#include "framework/CRectTracker.h"

class QCursor;
class QPainter;
class QWidget;
class CZarnovaDoc;
class CollageItem;

// One photo of the collage canvas: builds and caches its picture (fitted, framed, bordered,
// turned and translucent), draws it with its selection decorations, and moves, resizes and
// turns it with the mouse, writing the results into its item. User-interface thread only.
//
// The tracker does not hold its item: it finds it by id in the document each time, so the
// document's list may be reordered under it. The document must outlive the tracker.
class PhotoTracker : public CRectTracker
{
public:
    explicit PhotoTracker(CZarnovaDoc* doc);
    ~PhotoTracker() override;

    // A photo decoded for the screen, and its upright size at full resolution.
    struct Decoded
    {
        Magick::Image image;
        QSize fullSize;
    };
    // Binds the tracker to the item, decodes its photo, sizes an item that has no size yet
    // and builds and places the screen picture, all on this thread. False (the item
    // untouched) when there is no document or item, or the photo cannot be decoded or built.
    bool Load(int id);

    // The same load in three steps, so that the decode and the screen build run on a worker:
    // BeginLoad binds the tracker and places a placeholder for the item's box; Prepare, on
    // any thread, decodes and builds what Load would; FinishLoad takes it on the tracker's
    // thread (building the screen picture again when the item or the zoom changed meanwhile).
    // Both copy the item (a default one would take a new id).
    struct LoadRequest
    {
        CollageItem item; // as it was when the load began
        QSize keepAtLeast;
        double zoom = 1.0;
    };
    struct Prepared
    {
        explicit Prepared(const CollageItem& from) : item(from) {}
        Decoded decoded;
        CollageItem item; // the request's item, sized as Load sizes it
        double zoom = 1.0;
        QImage bitmap; // the screen picture; null when it could not be built
        int extraWidth = 0;
        int extraHeight = 0;
        FrameDefinition frame; // read for the item's frame path
    };
    // None, the tracker unbound, when there is no document or item.
    std::optional<LoadRequest> BeginLoad(int id);
    // None when the photo cannot be decoded or the decode was stopped (ImageLibraryStop).
    static std::optional<Prepared> Prepare(const LoadRequest& request);
    // False (the item's size as before, the tracker without a picture) when the item has left
    // the document or no screen picture can be built.
    bool FinishLoad(Prepared&& prepared);
    // Between BeginLoad and a FinishLoad or Load.
    bool IsLoading() const { return m_bLoading; }
    // Render in three steps, the build on a worker: BeginRender takes what the build needs (a
    // copy of the kept photo of its own; none without a photo, or while loading);
    // PrepareRender, on any thread, builds the screen picture as Render would (none when
    // stopped); FinishRender takes it and places the tracker, false (nothing changed) when
    // the item's picture values or the zoom changed since BeginRender.
    std::optional<Prepared> BeginRender() const;
    static std::optional<Prepared> PrepareRender(Prepared request);
    bool FinishRender(Prepared&& built);
    // Places the placeholder again (the zoom changed); nothing once the picture is in.
    void PlacePlaceholder();
    // The size Load decodes the item's photo for at `zoom`.
    static QSize LoadKeepSize(const CollageItem& item, double zoom);
    // The photo at `path` as Load keeps it for `keepAtLeast`: reduced when it is far larger.
    // Any thread: it touches no tracker. The picture is made under the calling thread's
    // library thread limit, so it may be worked on only by threads with at most that limit.
    static bool DecodeForScreen(const QString& path, const QSize& keepAtLeast, Decoded& out);

    // The item picture for a box of width x height (at least 1 x 1), from the kept screen copy
    // of the photo when it is large enough. False, out untouched, when there is no photo or
    // document or the image library fails. `out` is made with the image library on one thread:
    // read its pixels, but give it to no library work on a larger team (that crashes).
    bool BuildImage(int width, int height, Magick::Image& out);
    // Rebuilds the screen picture at m_dZoom; a failed build keeps the previous one.
    void Render();
    // Fits m_rect to the screen picture, centred on the item's centre at m_dZoom.
    void Place();
    // Composes the item at its own size, from the full-resolution photo, onto target. When
    // that photo was needed but its file could not be read again, the reduced screen copy
    // serves and *fromScreenCopy is set. An image-library failure is thrown to the caller.
    void RenderTo(Magick::Image& target, bool* fromScreenCopy = nullptr);

    void DrawImage(QPainter* painter) const;
    void DrawTracker(QPainter* painter) const;

    // The item, or null when it has left the document.
    CollageItem* GetItem() const;
    // Writes the largest size of the photo's aspect ratio within w x h into the item.
    void SetItemSize(int w, int h);

    CRect GetRotateHandleRect() const;
    using CRectTracker::SetCursor;
    // The rotation cursor over the rotation handle, else the base's cursor; pt in canvas
    // coordinates (the first form takes the pointer's position).
    bool SetCursor(QWidget* canvas, UINT nHitTest, const QCursor& cursor) const;
    bool SetCursor(QWidget* canvas, UINT nHitTest, const QCursor& cursor, CPoint pt) const;

    // Handles a left-button press on the selected photo until the button goes up: a rotation
    // on the rotation handle, else a move or corner resize. Nonzero when the change stays.
    int TrackMouse(QWidget* canvas, CPoint pt);
    // The rotation loop: 1 when the new angle stays (release, Escape), 0 when the old one is
    // put back (right button, capture lost).
    int TrackRotation(QWidget* canvas);
    void OnChangedRect(const CRect& rectOld) override;
    UINT GetHandleMask() const override { return 15; }
    void StoreCenter();

    const QImage& Bitmap() const { return m_hBitmap; }

    // A live tracker that holds the photo at `path` decoded at least at `minSize` on both
    // sides (or whole), so that other views of the collage need not decode it again; null
    // when none does. The result is valid until the event loop runs again.
    static const PhotoTracker* FindDecoded(const QString& path, const QSize& minSize);
    // Upright size of the photo at full resolution.
    QSize FullSize() const { return m_fullSize; }
    // A live tracker is loading the photo at `path` (its picture is on its way).
    static bool IsLoading(const QString& path);
    // Called with the photo's path each time a tracker's picture arrives (FindDecoded finds it
    // then), so that other views can take it instead of decoding the photo themselves. The
    // number removes the listener again.
    using ArrivalListener = std::function<void(const QString& path)>;
    static int AddArrivalListener(ArrivalListener listener);
    static void RemoveArrivalListener(int number);

    // The decoded photo kept for the screen: the full picture or a reduced copy of it.
    Magick::Image m_image;
    // The screen picture, premultiplied.
    QImage m_hBitmap;
    int m_nItemId = -1;
    double m_dAspect = 1.0;
    QWidget* m_pCanvas = nullptr;
    CRect m_rectPrev;
    double m_dZoom = 1.0;
    int m_nExtraWidth = 0;
    int m_nExtraHeight = 0;
    CZarnovaDoc* m_pDoc;
    bool m_bRotating = false;
    bool m_bHideRotateHandle = false;

private:
    bool DecodePhoto(const QSize& keepAtLeast);
    static void BuildScreenInto(Prepared& out);
    // A load that failed after the decode: the item's size back, the photo let go.
    void ForgetPhoto(int oldWidth, int oldHeight);
    // The end of a successful load; tells the listeners when the picture was on its way.
    void Loaded();
    // Throws the image library's exceptions.
    bool BuildFrom(const Magick::Image& source, int width, int height, Magick::Image& out,
                   bool keepFramePicture);
    QSize FittedSize(int width, int height) const;
    void InvalidateCanvas(const CRect& rect) const;
    // The item's frame, parsed once per frame path; null for none or an unreadable file.
    const FrameDefinition* Frame(const std::string& framePath);

    // Upright size of the photo at full resolution.
    QSize m_fullSize;
    // The file m_image was decoded from.
    QString m_strDecodedPath;
    // m_rect and the item's centre when the current press began: a drag that ends where it
    // started leaves the stored centre alone.
    CRect m_rectAtPress;
    int m_nPressX = 0;
    int m_nPressY = 0;
    // What the screen picture's frame was drawn from: held so that a repaint or the export
    // finds it decoded, released with the tracker or at the next screen build.
    FramePictureCache::Picture m_framePicture;
    // The frame definition last read and the path it was read for.
    FrameDefinition m_frame;
    std::string m_strFramePath;
    bool m_bFrameRead = false;
    bool m_bLoading = false;
};
