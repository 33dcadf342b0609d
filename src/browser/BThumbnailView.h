#pragma once

#include <memory>
#include <vector>

#include "browser/FullscreenWnd.h"
#include "browser/ThumbnailView.h"

class QMenu;

// The batch mode's thumbnail list: as the collage's, with the batch
// extension list, the batch double-click, and the full-screen window whose
// picture list follows the loaded rows of the current folder in row order.
class BThumbnailView : public ThumbnailView
{
    Q_OBJECT
public:
    explicit BThumbnailView(QWidget* parent = nullptr);
    ~BThumbnailView() override;

    // The batch's pictures of `folder` in row order: regular files (dot
    // names skipped) whose extension, A to Z lower-cased, is in the batch list.
    static QStringList ScanFolder(const QString& folder, const std::atomic<bool>* stop = nullptr);

    // Makes the row's picture the batch's current photo and adds it to the
    // batch list; a row whose picture cannot be read only says so in the
    // status bar.
    void OnDblClick(int row) override;

    // Opens the full-screen window on the row's picture (a loaded row only).
    void OnViewFullScreen(int row);

    // The row's menu, while it is shown (tests reach it here).
    QMenu* GetRowMenu() const { return m_rowMenu.get(); }

    FullscreenWnd m_wndFullscreen;

protected:
    void OnRowLoaded(int row, const QString& path) override;
    void OnListCleared() override;
    void OnContextMenu(int row, const QPoint& globalPos) override;

private:
    std::vector<int> m_pictureRows; // row of each of m_wndFullscreen.m_pictures
    std::unique_ptr<QMenu> m_rowMenu;
};
