#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <Magick++.h>

#include "framework/CCmdTarget.h"
#include "framework/NewestRequestWorker.h"

class QMenu;

// A frameless window over the whole screen showing one picture of a list on
// black, scaled by the zoom, centred and panned, its file name at the bottom
// centre. Esc (released) or Exit hides it; the right button offers menu 9332.
// Application-modal while shown. User-interface thread only, except for the
// decoding: a picture is decoded on the window's own threads at the size of
// the window (the zoom and pan work on its full size), and shown when it
// arrives; until then the window is black with the name. A newer step or
// Exit supersedes the decode (NewestRequestWorker), and its result is
// dropped. Destruction waits for the decoding threads.
class FullscreenWnd : public QWidget, public CCmdTarget
{
    Q_OBJECT
public:
    FullscreenWnd();
    ~FullscreenWnd() override;

    // Shows the window over `over`'s screen (the primary one without it) on
    // picture `index`: zoom 1.0, no pan.
    void Open(int index, QWidget* over = nullptr);

    // Places the window over the screen; 0.
    int OnCreate(QWidget* over = nullptr);

    // Lets the picture shown go and starts decoding the one at m_nCurrent;
    // when it arrives (an empty picture when it cannot be read) the pan limits
    // are recomputed and the window repainted.
    void LoadCurrent();
    // The decode of the picture at m_nCurrent has not arrived yet (tests).
    bool IsDecoding() const { return m_decoder->IsBusy(); }
    // No decoding thread runs, stale ones included (tests).
    bool DecodersIdle() const { return m_decoder->Idle(); }
    void UpdatePanLimits();
    // Where the picture lies in the window: extent = picture size x zoom,
    // origin = pan + half the spare room, each truncated.
    QRect SetupMapping() const;

    void OnNextPhoto();
    void OnPreviousPhoto();
    void OnZoomIn();
    void OnZoomOut();
    void OnOriginalSize();
    void OnExit();

    // The picture list, kept by the batch thumbnail view. An insert at or
    // before the shown picture keeps that picture shown.
    void InsertPicture(int index, const QString& path);
    void ClearPictures();

    // The menu shown by the last right click, while it exists (tests).
    QMenu* GetMenu() const { return m_menu.get(); }

    QStringList m_pictures;
    int m_nCurrent = 0;
    Magick::Image m_image;
    double m_dZoom = 1.0;
    int m_nMaxPanX = 0;
    int m_nMaxPanY = 0;
    int m_nPanX = 0;
    int m_nPanY = 0;
    bool m_bDragging = false;
    QPoint m_ptLast;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One decode's outcome, made on a decoding thread.
    struct Decoded
    {
        Magick::Image image; // at most about the window's size; empty when unreadable
        QImage bitmap;       // `image` flattened on black, RGB32
        QSize fullSize;      // the picture's upright size in the file
    };

public:
    // Its hook is called with the path before each decode (tests).
    using Decoder = NewestRequestWorker<Decoded>;

private:
    static std::unique_ptr<Decoded> Decode(const QString& path, const QSize& screen);
    void OnPictureReady(Decoded& decoded);
    void ReleasePicture();
    void OnRButtonUp(const QPoint& globalPos);
    // The bitmap scaled down to `size`, area-averaged, once per size.
    const QImage& ScaledDown(const QSize& size);
    bool HasPicture() const;

    QImage m_bitmap;         // the flattened picture, RGB32; null without a picture
    QImage m_reduced;        // m_bitmap at the last size below its own
    QSize m_pictureSize;     // the shown picture's full size: zoom and pan work on it
    bool m_bEscDown = false; // the Esc press came to this window
    std::unique_ptr<QMenu> m_menu;

    std::unique_ptr<Decoder> m_decoder; // last: goes first, waiting for its threads
};
