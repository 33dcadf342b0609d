#pragma once

#include <QString>
#include <QStringList>

#include "common/Pane.h"
#include "common/ThumbnailList.h"
#include "framework/CCmdTarget.h"

class CZarnovaDoc;
class ControlToolBar;
class ThumbnailListView;
struct FileDialogFilter;

// The collage mode's "Control Panel" pane: the layout, save (export), delete and delete-all
// commands, and the background pictures as 64 x 64 thumbnails. Every action is a document
// change followed by a broadcast. User-interface thread only.
class ControlPane : public Pane, public CCmdTarget
{
    Q_OBJECT
public:
    explicit ControlPane(QWidget* parent = nullptr);
    ~ControlPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;

    void OnLayout();
    void OnSave();
    void OnDelete();
    void OnDeleteAll();
    void OnBackgroundClick(int row);
    // Lists the background folder's "*.bif" files, one row each (also when unreadable).
    void FillBackgroundList();
    void AdjustLayout();

    // The export's 21 file types, in order.
    static std::vector<FileDialogFilter> SaveFileTypes();
    // The output path for a chosen name: one without extension gets the type's first.
    static QString WithTypeExtension(const QString& path, int filterIndex);

    CZarnovaDoc* Document() const;

    ControlToolBar* m_wndToolBar = nullptr;
    ThumbnailListView* m_wndList = nullptr;
    ThumbnailList m_imageList;
    QStringList m_backgrounds;

protected:
    int OnCreate() override;
    void resizeEvent(QResizeEvent* event) override;
};
