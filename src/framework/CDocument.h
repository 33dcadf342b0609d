#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QVariant>

#include "framework/CCmdTarget.h"
#include "framework/WinTypes.h"

class CArchive;
class CDocTemplate;
class CView;

// A document: the data of one mode, its views, its path, title and modified
// flag, and the platform's default New / Open / Save sequences with their
// messages. Used only on the user-interface thread. The document does not own
// its views (they are widgets, owned by their parents); a view detaches itself
// when it is destroyed, and a destroyed document detaches its views.
class CDocument : public CCmdTarget
{
public:
    CDocument();
    ~CDocument() override;

    // New: DeleteContents, no path, the default title, not modified.
    virtual bool OnNewDocument();
    // Open: opens the file (a failure shows the file error and returns false),
    // DeleteContents, sets the modified flag while reading, Serialize unless
    // the file is empty, clears the flag and returns true. An exception out of
    // Serialize shows "Unexpected file format." (end of file) or "Failed to
    // open document.", deletes the contents and returns false with the
    // modified flag still set (the template then resets the document as new).
    virtual bool OnOpenDocument(const QString& path);
    // Save: Serialize's bytes replace the file (through a link, the file it
    // leads to) by WriteFileSafely, only when everything was written; a
    // failure shows a message, keeps the old file and returns false.
    // Success clears the modified flag.
    virtual bool OnSaveDocument(const QString& path);
    virtual void OnCloseDocument();
    virtual void Serialize(CArchive& ar);
    virtual void DeleteContents();
    // "Save changes to %1?" (Yes / No / Cancel) while modified. Yes saves;
    // false when the user cancels or the save fails.
    virtual bool SaveModified();
    // Called after a view was added or removed.
    virtual void OnChangedViewList();

    // Clearing the flag (a save, an open, a new document) also tells the
    // discard hook: a recovery copy of the unsaved state is obsolete then.
    void SetModifiedFlag(bool bModified = true);
    bool IsModified() const { return m_bModified; }

    const QString& GetPathName() const { return m_strPathName; }
    // Stores the absolute path, makes its file name the title and, when asked,
    // adds it to the application's recent-file list.
    virtual void SetPathName(const QString& path, bool bAddToMRU = true);
    // Forgets the path (File New does this through OnNewDocument).
    void ClearPathName() { m_strPathName.clear(); }
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_viewList; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // Synchronous: OnUpdate of every view of this document except pSender, in
    // the order the views were added, before it returns. A receiver may
    // broadcast again or add and remove views; a view removed during the loop
    // is not called any more, one added during it is not called by this loop.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, const QVariant& hint = {});

    // Save with a path (Save) or through the Save As prompt (empty path).
    // With bReplace the document takes the new path and title.
    virtual bool DoSave(const QString& path, bool bReplace = true);
    // Save to the current path, or Save As when there is none or the file is
    // missing or read-only.
    virtual bool DoFileSave();
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(QString()); }

    // Tells every frame that shows a view of this document to refresh its title.
    void UpdateFrameCounts();

    // Called when a document's unsaved changes are saved or given up (the
    // flag cleared, "No" at the save prompt). One hook for all documents;
    // returns the previous one.
    using DiscardHook = std::function<void(CDocument*)>;
    static DiscardHook SetDiscardHook(DiscardHook hook);

private:
    friend class CDocTemplate;
    friend class CView;

    // Shows the platform's message for a failed load or save.
    void ReportSaveLoadException(const QString& path, bool bSaving, const QString& defaultMessage,
                                 const QString& message = {});

    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
};
