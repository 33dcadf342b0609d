/*
 * Runs a document's load, save and close cycle around Serialize and keeps the list of its views.
 * Loading accepts only regular files and clears the document again on any failure. Saving
 * serializes into memory and hands the bytes to WriteFileSafely, so a failed save leaves the old
 * file as it was. DoFileSave and DoSave decide whether a file dialog is needed, and SaveModified
 * asks before a modified document is dropped. A process-wide discard hook hears whenever changes
 * are saved or thrown away.
 */
#include "framework/CDocument.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "framework/AfxMessageBox.h"
#include "framework/AfxStrings.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"
#include "framework/CDocTemplate.h"
#include "framework/CFrameWnd.h"
#include "framework/CView.h"
#include "framework/CWinAppEx.h"
#include "framework/PlatformIds.h"
#include "framework/RegularFile.h"
#include "framework/SafeFileWrite.h"

namespace {

// A path whose file (when loading) or folder (when saving) is not there.
bool IsMissingPath(const QString& path, bool bSaving)
{
    // An empty path counts as missing either way. When saving, only the folder has to exist.
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    return bSaving ? !info.absoluteDir().exists() : !info.exists();
}

// A link is saved through: the file it leads to is replaced, the link stays.
QString LinkedFile(const QString& path)
{
    QString file = path;
    // Follows chains of links; a loop stops after 40 hops at whatever name was reached.
    for (int hop = 0; hop < 40 && QFileInfo(file).isSymLink(); ++hop)
        file = QFileInfo(file).symLinkTarget();
    return file;
}

} // namespace

CDocument::CDocument()
{
    // File Save and Save As are handled by the document itself in the command route.
    AddCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    AddCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CDocument::~CDocument()
{
    // Views that outlive the document are left with a null document pointer.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
}

namespace {

CDocument::DiscardHook& Discarded()
{
    // One function-local hook is shared by every document and stays empty until SetDiscardHook.
    static CDocument::DiscardHook hook;
    return hook;
}

} // namespace

void CDocument::SetModifiedFlag(bool bModified)
{
    m_bModified = bModified;
    // Fires on every clear: after new, a successful open or a successful save.
    if (!bModified && Discarded())
        Discarded()(this);
}

CDocument::DiscardHook CDocument::SetDiscardHook(DiscardHook hook)
{
    // The previous hook is returned, so a caller can put it back.
    return std::exchange(Discarded(), std::move(hook));
}

bool CDocument::OnNewDocument()
{
    // Contents go first, then the path, then the template's title (or "Untitled").
    DeleteContents();
    m_strPathName.clear();
    if (m_pDocTemplate)
        m_pDocTemplate->SetDefaultTitle(this);
    else
        SetTitle(AfxStrings::kUntitled);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString& path)
{
    // Only a regular file: a FIFO or a device under a document's name would
    // block or never end.
    QFile file;
    // A failed open is sorted into missing path, not a regular file, or a plain failure, each with
    // its own message.
    if (path.isEmpty() || !RegularFile::Open(file, path)) {
        if (IsMissingPath(path, false))
            ReportSaveLoadException(path, false, AfxStrings::kFailedToOpenDoc,
                                    AfxStrings::Format1(AfxStrings::kInvalidPath, path));
        else if (RegularFile::KindOf(path) == RegularFile::Kind::Other)
            ReportSaveLoadException(path, false, AfxStrings::kFailedToOpenDoc,
                                    AfxStrings::Format1(AfxStrings::kNotRegularFile, path));
        else
            ReportSaveLoadException(path, false, AfxStrings::kFailedToOpenDoc);
        return false;
    }

    DeleteContents();
    SetModifiedFlag(true); // dirty while reading: a failed read leaves it set
    QString failure;
    try {
        // An empty file opens as an empty document without calling Serialize.
        if (file.size() != 0) {
            CArchive ar(&file, CArchive::load);
            Serialize(ar);
        }
    } catch (const CArchiveException& e) {
        // Archive errors that mean malformed data report an invalid format; every other cause
        // gives the generic message.
        switch (e.m_cause) {
        case CArchiveException::endOfFile:
        case CArchiveException::badIndex:
        case CArchiveException::badClass:
        case CArchiveException::badSchema:
            failure = AfxStrings::kInvalidFormat;
            break;
        default:
            failure = AfxStrings::kFailedToOpenDoc;
            break;
        }
    } catch (const std::exception&) {
        failure = AfxStrings::kFailedToOpenDoc;
    }
    // A partial read is cleared away; the modified flag stays set from before the read.
    if (!failure.isEmpty()) {
        file.close();
        DeleteContents();
        ReportSaveLoadException(path, false, failure);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || IsMissingPath(path, true)) {
        ReportSaveLoadException(path, true, AfxStrings::kFailedToSaveDoc,
                                AfxStrings::Format1(AfxStrings::kInvalidPath, path));
        return false;
    }
    // A missing file is fine (it will be created), but an existing directory, device or read-only
    // file is refused before anything is serialized.
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        ReportSaveLoadException(path, true, AfxStrings::kFailedToSaveDoc,
                                AfxStrings::Format1(AfxStrings::kAccessWrite, path));
        return false;
    }

    // The whole file in memory first (a document is small), then the old
    // file is replaced only by a complete new one.
    QByteArray bytes;
    bool written = true;
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        Serialize(ar);
    } catch (const std::exception&) {
        written = false;
    }
    // The bytes go to the link's target so the link survives. A Serialize exception means nothing
    // is written.
    if (!written || !WriteFileSafely(LinkedFile(path), bytes, QString(), SafeWriteMode::Document)) {
        ReportSaveLoadException(path, true, AfxStrings::kFailedToSaveDoc);
        return false;
    }
    // Cleared only after the write succeeded, so a failed save keeps the document dirty.
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

void CDocument::Serialize(CArchive&) {}

void CDocument::DeleteContents() {}

void CDocument::OnChangedViewList() {}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    QString name;
    // The prompt names the file name of the path, else the title, else "Untitled".
    if (m_strPathName.isEmpty())
        name = m_strTitle.isEmpty() ? AfxStrings::kUntitled : m_strTitle;
    else
        name = QFileInfo(m_strPathName).fileName();

    switch (AfxMessageBox(AfxStrings::Format1(AfxStrings::kAskToSave, name), MB_YESNOCANCEL)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return DoFileSave();
    // "No" discards: the hook fires and true is returned, while the modified flag stays set.
    default:
        if (Discarded())
            Discarded()(this);
        return true;
    }
}

void CDocument::SetPathName(const QString& path, bool bAddToMRU)
{
    // Stored absolute and normalised, and the title becomes the bare file name.
    m_strPathName = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    SetTitle(QFileInfo(m_strPathName).fileName());
    if (bAddToMRU) {
        // Without an application object there is no recent-file list to add to.
        if (CWinAppEx* app = CWinAppEx::AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
    }
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    // Each frame showing one of the views refreshes its title.
    UpdateFrameCounts();
}

void CDocument::AddView(CView* pView)
{
    // A null view or one already here is ignored; a view taken from another document is detached
    // from it first.
    if (!pView || pView->m_pDocument == this)
        return;
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, const QVariant& hint)
{
    // A copy, so that receivers may broadcast again or change the view list.
    const std::vector<CView*> views = m_viewList;
    for (CView* view : views) {
        // The view that caused the change is not told about it.
        if (view == pSender)
            continue;
        if (std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end())
            continue; // removed (perhaps destroyed) by an earlier receiver
        view->OnUpdate(pSender, lHint, hint);
    }
}

bool CDocument::DoSave(const QString& path, bool bReplace)
{
    QString newName = path;
    if (newName.isEmpty()) {
        newName = m_strPathName;
        // With no path, the title seeds the dialog: a title of "Report: May" and filterExt
        // ".pic;.bmp" give "Report.pic".
        if (bReplace && newName.isEmpty()) {
            newName = m_strTitle;
            // A title is not always a usable file name.
            const qsizetype bad = newName.indexOf(QRegularExpression(QStringLiteral("[:/\\\\]")));
            if (bad >= 0)
                newName.truncate(bad);
            QString ext;
            if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) &&
                !ext.isEmpty())
                newName += ext.section(QLatin1Char(';'), 0, 0);
        }
        const DWORD flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
        bool chosen;
        // The application's prompt is used when there is one, else the static prompt with no extra
        // filters.
        if (CWinAppEx* app = CWinAppEx::AfxGetApp())
            chosen = app->DoPromptFileName(newName, AfxStrings::kSaveFileTitle, flags, false, m_pDocTemplate);
        else
            chosen = CWinAppEx::PromptFileName(newName, AfxStrings::kSaveFileTitle, flags, false,
                                               m_pDocTemplate, {});
        if (!chosen)
            return false; // cancelled: nothing is written
    }

    if (!OnSaveDocument(newName))
        return false; // the old file, if any, is untouched
    // With bReplace false (a copy), the document keeps its old path and title.
    if (bReplace)
        SetPathName(newName);
    return true;
}

bool CDocument::DoFileSave()
{
    const QFileInfo info(m_strPathName);
    // Like the platform: no path, a vanished file or a read-only one go through Save As.
    if (m_strPathName.isEmpty() || !info.exists() || !info.isWritable())
        return DoSave(QString());
    return DoSave(m_strPathName);
}

void CDocument::UpdateFrameCounts()
{
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_viewList) {
        // Frames are collected once each, so a frame holding two views updates its title once.
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    for (CFrameWnd* frame : frames)
        frame->OnUpdateFrameTitle(true);
}

void CDocument::ReportSaveLoadException(const QString&, bool, const QString& defaultMessage,
                                        const QString& message)
{
    // The path and direction are not used; a specific message wins over the default.
    AfxMessageBox(message.isEmpty() ? defaultMessage : message, MB_ICONEXCLAMATION);
}
