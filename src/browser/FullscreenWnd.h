#pragma once

#include <memory>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <Magick++.h>

#include "framework/CCmdTarget.h"

class QMenu;

// A frameless window over the whole screen showing one picture of a list on
// black, scaled by the zoom, centred and panned, its file name at the bottom
// centre. Esc (released) or Exit hides it; the right button offers menu 9332.
// Application-modal while shown. User-interface thread only.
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

    // Reads the picture at m_nCurrent (an empty picture when it cannot be
    // read) and recomputes the pan limits.
    void LoadCurrent();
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
    void OnRButtonUp(const QPoint& globalPos);
    // The shown picture flattened on black, once per picture.
    void PictureChanged();
    // The picture scaled down to the zoom, area-averaged, once per zoom below 1.
    const QImage& ScaledBelowOne(const QSize& size);
    bool HasPicture() const;

    QImage m_bitmap;         // the flattened picture, RGB32; null without a picture
    QImage m_reduced;        // m_bitmap at the last zoom below 1
    bool m_bEscDown = false; // the Esc press came to this window
    std::unique_ptr<QMenu> m_menu;
};
