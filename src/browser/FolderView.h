#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QTimer>

#include "framework/CView.h"

class FolderIconProvider;
class QFileSystemModel;
class QItemSelection;
class QTreeView;

// The collage mode's folder tree: the folders (not files, no hidden ones)
// under "/", the home folder expanded, nothing selected. Home is scrolled to
// the top once, while the tree first loads and shows, and never after the
// user has scrolled, pressed a key or clicked in it.
// Each change of the selection tells the document's views, this view the
// sender, with the folder-selected hint. User-interface thread only.
class FolderView : public CView
{
    Q_OBJECT
public:
    explicit FolderView(QWidget* parent = nullptr);
    ~FolderView() override;

    // Creates the tree; -1 when it cannot be made.
    virtual int OnCreate();
    // The framework's default; the tree keeps what it shows and selects.
    void OnInitialUpdate() override;
    void OnDraw(QPainter*) override {}

    // The selected folder's path; empty when nothing is selected.
    QString GetFolderPath() const;

    QTreeView* GetTree() const { return m_wndTree; }
    QFileSystemModel* GetModel() const { return m_model; }
    // True until the start-up scroll to home has ended.
    bool IsScrollingToHome() const { return !m_bHomeShown; }

protected:
    FolderView(QWidget* parent, unsigned treeId, int folderHint);

    // The tree's selection changed.
    void OnNotify(const QItemSelection& selected);
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScrollToHome();
    void OnDirectoryLoaded(const QString& path);
    void OnSettled();

    const unsigned m_nTreeId;
    const int m_nFolderHint;
    QTreeView* m_wndTree = nullptr; // child widget, owned by this view
    // The model's icons; outlives the model, which the destructor deletes first.
    std::unique_ptr<FolderIconProvider> m_icons;
    QFileSystemModel* m_model = nullptr; // owned by this view (QObject child)
    // Home and the folders above it that have not loaded yet: until they
    // have, rows may still arrive above home.
    QStringList m_pendingLoads;
    // Runs out once the model has been quiet a moment after those loads.
    QTimer m_settle;
    bool m_bHomeShown = false;
};
