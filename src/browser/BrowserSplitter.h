#pragma once

#include <QSplitter>

class CDocument;
class FolderView;
class ThumbnailView;

// The two rows of a "Picture Browser" pane: a folder view 200 pixels high
// over a thumbnail view taking the rest, both views of one document. A view
// whose creation fails is left out.
class BrowserSplitter : public QSplitter
{
    Q_OBJECT
public:
    BrowserSplitter(QWidget* parent, CDocument* doc, FolderView* folder, ThumbnailView* thumbnails);
    ~BrowserSplitter() override;

    FolderView* GetFolderView() const { return m_pFolder; }
    ThumbnailView* GetThumbnailView() const { return m_pThumbnails; }

    static constexpr int kFolderRowHeight = 200;

protected:
    void showEvent(QShowEvent* event) override;

private:
    FolderView* m_pFolder = nullptr;        // child, owned by the splitter
    ThumbnailView* m_pThumbnails = nullptr; // child, owned by the splitter
    bool m_bSized = false;
};
