/*
 * Tests CDocument: broadcasting updates to attached views, keeping path, title and modified flag,
 * loading and saving through CArchive with the message each failure shows, and the save prompts
 * and Save As dialog reached through a single-document template. Fixtures pair a temporary folder
 * with recorders that capture message boxes and file dialogs and return queued answers in order.
 * Expected file contents are compared byte for byte against DocBytes. One disabled test runs only
 * inside a child process that is killed during a save, so the parent can inspect what the killed
 * save left and check that the next save removes it.
 */
#include <csignal>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/AfxStrings.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/CWinAppEx.h"
#include "framework/SafeFileWrite.h"
#include "framework/support/FrameworkTestSupport.h"

using namespace fwtest;

namespace {

// Returns an empty array if the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper, so the calling test continues after
// a failed open.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The bytes TestDoc writes for (number, text).
QByteArray DocBytes(qint32 number, const QString& text)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so whatever the archive stores ends up in the
    // returned array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << number << text;
    return bytes;
}

// Same seven-field layout as the template tests, with ".tst" as the only extension.
const QString kDocString =
    QStringLiteral("Test\n\nTest\nTest Files (*.tst)\n.tst\nTest.Document\nTest.Document");

} // namespace

// ---- UpdateAllViews ----

TEST(CDocumentBroadcast, ReachesEveryViewButTheSenderInOrder)
{
    CDocument doc;
    std::vector<QString> log;
    LogView a("a", &log), b("b", &log), c("c", &log);
    a.SetDocument(&doc);
    b.SetDocument(&doc);
    c.SetDocument(&doc);
    ASSERT_EQ(doc.GetViews().size(), 3u);

    // b is the sender, so only a and c are called, in attach order, each receiving the hint and
    // the QVariant.
    doc.UpdateAllViews(&b, 13, QVariant(42));
    EXPECT_EQ(log, (std::vector<QString>{"a:13", "c:13"}));
    ASSERT_EQ(a.updates.size(), 1u);
    EXPECT_EQ(a.updates[0].sender, &b);
    EXPECT_EQ(a.updates[0].object.toInt(), 42);
    EXPECT_TRUE(b.updates.empty());

    log.clear();
    // With a null sender every attached view is called, the sender view included.
    doc.UpdateAllViews(nullptr, 8);
    EXPECT_EQ(log, (std::vector<QString>{"a:8", "b:8", "c:8"}));
}

TEST(CDocumentBroadcast, ReceiverMayBroadcastAgain)
{
    CDocument doc;
    std::vector<QString> log;
    LogView canvas("canvas", &log), selection("selection", &log), thumbs("thumbs", &log);
    canvas.SetDocument(&doc);
    selection.SetDocument(&doc);
    thumbs.SetDocument(&doc);
    // The selection view answers a selection by deselecting, sending as itself.
    selection.onUpdate = [&](CView*, LPARAM hint) {
        if (hint == 13)
            doc.UpdateAllViews(&selection, 20);
    };

    doc.UpdateAllViews(&canvas, 13);
    EXPECT_EQ(log, (std::vector<QString>{"selection:13", "canvas:20", "thumbs:20", "thumbs:13"}));
}

TEST(CDocumentBroadcast, ViewRemovedDuringBroadcastIsNotCalled)
{
    CDocument doc;
    std::vector<QString> log;
    auto* first = new LogView("first", &log);
    auto* second = new LogView("second", &log);
    first->SetDocument(&doc);
    second->SetDocument(&doc);
    // Deleting second from inside the broadcast detaches it, and the broadcast skips it instead of
    // calling it afterwards.
    first->onUpdate = [&](CView*, LPARAM) { delete second; };
    doc.UpdateAllViews(nullptr, 1);
    EXPECT_EQ(log, (std::vector<QString>{"first:1"}));
    EXPECT_EQ(doc.GetViews().size(), 1u);
    delete first;
    EXPECT_TRUE(doc.GetViews().empty());
}

TEST(CDocumentBroadcast, AttachAndDetach)
{
    // Held in a unique_ptr so the document can be destroyed while the view still lives.
    auto doc = std::make_unique<CDocument>();
    CDocument other;
    LogView v("v");
    v.SetDocument(doc.get());
    EXPECT_EQ(v.GetDocument(), doc.get());
    v.SetDocument(&other); // moves
    EXPECT_TRUE(doc->GetViews().empty());
    EXPECT_EQ(other.GetViews().size(), 1u);
    v.SetDocument(doc.get());
    doc.reset(); // a destroyed document detaches its views
    EXPECT_EQ(v.GetDocument(), nullptr);
}

// ---- Flags, path, title ----

TEST(CDocumentState, NewDocumentResetsPathTitleAndFlag)
{
    TestDoc doc;
    // The stored path is made absolute and cleaned, and the title becomes the file name.
    doc.SetPathName(QDir::temp().filePath("x.tst"), false);
    EXPECT_EQ(doc.GetTitle(), "x.tst");
    EXPECT_EQ(doc.GetPathName(), QDir::cleanPath(QDir::temp().filePath("x.tst")));
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    // New clears the contents once, drops the path, resets the title to "Untitled" and clears the
    // modified flag.
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.deleteCalls, 1);
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_FALSE(doc.IsModified());
}

TEST(CDocumentState, RelativePathIsStoredAbsolute)
{
    CDocument doc;
    // A relative path is resolved against the current directory and ".." is removed, so
    // "sub/../a.pic" becomes <cwd>/a.pic.
    doc.SetPathName("sub/../a.pic", false);
    EXPECT_EQ(doc.GetPathName(), QDir::cleanPath(QDir::current().filePath("a.pic")));
    EXPECT_EQ(doc.GetTitle(), "a.pic");
}

// ---- Open ----

class CDocumentOpen : public ::testing::Test
{
protected:
    // Each test gets a fresh folder that is removed when the fixture is destroyed.
    QTemporaryDir dir;
    MessageRecorder messages;
    TestDoc doc;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(CDocumentOpen, ReadsTheFile)
{
    WriteAll(Path("good.tst"), DocBytes(7, "seven"));
    // Seeding 99 proves the loaded value replaces the old one.
    doc.number = 99;
    EXPECT_TRUE(doc.OnOpenDocument(Path("good.tst")));
    EXPECT_EQ(doc.number, 7);
    EXPECT_EQ(doc.text, "seven");
    EXPECT_EQ(doc.deleteCalls, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CDocumentOpen, MissingFileShowsTheFileError)
{
    // The missing file is detected before anything is cleared, so number stays 5 and no contents
    // reset happens.
    doc.number = 5;
    const QString path = Path("missing.tst");
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(messages.Texts(),
              QStringList{path +
                          "\nCannot find this file.\nVerify that the correct path and file name are given."});
    EXPECT_EQ(doc.deleteCalls, 0); // nothing touched
    EXPECT_EQ(doc.number, 5);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CDocumentOpen, UnreadableFileShowsFailedToOpen)
{
    // A folder exists but cannot be opened as a file.
    QDir(dir.path()).mkdir("folder.tst");
    // The path exists but cannot be opened as a file, which gives the generic failure message
    // rather than the not-found one.
    EXPECT_FALSE(doc.OnOpenDocument(Path("folder.tst")));
    EXPECT_EQ(messages.Texts(), QStringList{"Failed to open document."});
}

TEST_F(CDocumentOpen, EmptyFileSkipsSerialize)
{
    WriteAll(Path("empty.tst"), {});
    doc.number = 3;
    // An empty file counts as success: the contents are cleared, so number drops to 0, but
    // Serialize is never called.
    EXPECT_TRUE(doc.OnOpenDocument(Path("empty.tst")));
    EXPECT_EQ(doc.serializeCalls, 0);
    EXPECT_EQ(doc.deleteCalls, 1);
    EXPECT_EQ(doc.number, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CDocumentOpen, TruncatedFileIsUnexpectedFormat)
{
    WriteAll(Path("short.tst"), QByteArray("\x01\x02\x03", 3));
    // Too few bytes for what TestDoc reads gives "Unexpected file format." and clears the contents
    // a second time.
    EXPECT_FALSE(doc.OnOpenDocument(Path("short.tst")));
    EXPECT_EQ(messages.Texts(), QStringList{"Unexpected file format."});
    EXPECT_TRUE(doc.IsModified()); // left set: the template resets the document
    EXPECT_EQ(doc.deleteCalls, 2);
}

TEST_F(CDocumentOpen, FormatErrorIsFailedToOpen)
{
    // number, then a string whose 64-bit length is above 0x7FFFFFFF.
    QByteArray bytes("\x07\x00\x00\x00", 4);
    bytes += QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10);
    bytes += QByteArray("\x00\x00\x00\x80\x00\x00\x00\x00", 8);
    WriteAll(Path("bad.tst"), bytes);
    // A string length the reader rejects is reported as a generic failure, distinct from the
    // truncation case above.
    EXPECT_FALSE(doc.OnOpenDocument(Path("bad.tst")));
    EXPECT_EQ(messages.Texts(), QStringList{"Failed to open document."});
    EXPECT_TRUE(doc.IsModified());
}

// ---- Through the template: reset as new, path and title ----

class CDocumentTemplateOpen : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MessageRecorder messages;
    // Every test starts with SetUp's Untitled, unmodified document owned by this template.
    CSingleDocTemplate tmpl{129, kDocString, [] { return std::make_unique<TestDoc>(); }};
    TestDoc* doc = nullptr;

    void SetUp() override
    {
        doc = static_cast<TestDoc*>(tmpl.CreateNewDocument());
        ASSERT_NE(doc, nullptr);
        // With a document already present, OpenDocumentFile reuses it instead of creating another.
        ASSERT_EQ(tmpl.OpenDocumentFile(QString()), doc);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(CDocumentTemplateOpen, OpenSetsPathAndTitle)
{
    WriteAll(Path("a.tst"), DocBytes(1, "one"));
    // Opening a file loads it into the same document and sets path and title from the file.
    EXPECT_EQ(tmpl.OpenDocumentFile(Path("a.tst")), doc);
    EXPECT_EQ(doc->GetPathName(), Path("a.tst"));
    EXPECT_EQ(doc->GetTitle(), "a.tst");
    EXPECT_EQ(doc->text, "one");
}

TEST_F(CDocumentTemplateOpen, DamagedFileResetsTheDocumentAsNew)
{
    WriteAll(Path("a.tst"), DocBytes(1, "one"));
    ASSERT_EQ(tmpl.OpenDocumentFile(Path("a.tst")), doc);
    WriteAll(Path("short.tst"), QByteArray("\x01\x02", 2));
    const int newCalls = doc->newCalls;

    // A damaged file makes the template run New on the document, so it returns null with an
    // Untitled, pathless and unmodified document.
    EXPECT_EQ(tmpl.OpenDocumentFile(Path("short.tst")), nullptr);
    EXPECT_EQ(messages.Texts(), QStringList{"Unexpected file format."});
    EXPECT_EQ(doc->newCalls, newCalls + 1);
    EXPECT_EQ(doc->GetTitle(), "Untitled");
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(CDocumentTemplateOpen, MissingFileLeavesTitleAndFlag)
{
    WriteAll(Path("a.tst"), DocBytes(1, "one"));
    ASSERT_EQ(tmpl.OpenDocumentFile(Path("a.tst")), doc);
    doc->SetModifiedFlag(); // modified, but the user answers No
    messages.answers = {IDNO};
    const int newCalls = doc->newCalls;

    // The save prompt answered No is followed by the not-found error; New is not run, so path and
    // title of a.tst stay.
    EXPECT_EQ(tmpl.OpenDocumentFile(Path("none.tst")), nullptr);
    EXPECT_EQ(
        messages.Texts(),
        (QStringList{"Save changes to a.tst?",
                     Path("none.tst") +
                         "\nCannot find this file.\nVerify that the correct path and file name are given."}));
    EXPECT_EQ(doc->newCalls, newCalls);
    EXPECT_EQ(doc->GetTitle(), "a.tst");
    EXPECT_EQ(doc->GetPathName(), Path("a.tst"));
    EXPECT_TRUE(doc->IsModified()); // restored
}

TEST_F(CDocumentTemplateOpen, DocumentNameFieldIsTheDefaultTitle)
{
    // A non-empty docName field replaces "Untitled" as the title of a new document.
    CSingleDocTemplate named{1, "Win\nSheet\nNew\nF (*.f)\n.f", [] { return std::make_unique<TestDoc>(); }};
    CDocument* d = named.CreateNewDocument();
    ASSERT_EQ(named.OpenDocumentFile(QString()), d);
    EXPECT_EQ(d->GetTitle(), "Sheet");
}

// ---- Save prompt ----

TEST_F(CDocumentTemplateOpen, SavePromptNoContinues)
{
    doc->SetModifiedFlag();
    messages.answers = {IDNO};
    // A modified document prompts with Yes/No/Cancel; No discards the changes and New goes ahead.
    EXPECT_EQ(tmpl.OpenDocumentFile(QString()), doc);
    EXPECT_EQ(messages.Texts(), QStringList{"Save changes to Untitled?"});
    EXPECT_EQ(messages.messages[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_FALSE(doc->IsModified()); // New ran
}

TEST_F(CDocumentTemplateOpen, SavePromptCancelStops)
{
    doc->number = 4;
    doc->SetModifiedFlag();
    messages.answers = {IDCANCEL};
    const int newCalls = doc->newCalls;
    // Cancel stops the open with null, leaving contents and modified flag untouched.
    EXPECT_EQ(tmpl.OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(doc->newCalls, newCalls);
    EXPECT_EQ(doc->number, 4);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(CDocumentTemplateOpen, SavePromptYesSavesToThePath)
{
    WriteAll(Path("a.tst"), DocBytes(1, "one"));
    ASSERT_EQ(tmpl.OpenDocumentFile(Path("a.tst")), doc);
    doc->text = "changed";
    doc->SetModifiedFlag();
    WriteAll(Path("b.tst"), DocBytes(2, "two"));
    messages.answers = {IDYES};
    // Yes saves the changed document to its current path a.tst before b.tst is loaded into the
    // same document.
    EXPECT_EQ(tmpl.OpenDocumentFile(Path("b.tst")), doc);
    EXPECT_EQ(ReadAll(Path("a.tst")), DocBytes(1, "changed"));
    EXPECT_EQ(doc->text, "two");
}

TEST_F(CDocumentTemplateOpen, SavePromptYesWithFailedSaveCancels)
{
    doc->SetModifiedFlag();
    // Without a path, Yes leads to Save As; the answered path lies in a missing folder, the save
    // fails with a second message and the whole New is cancelled.
    FileDialogRecorder dialogs;
    dialogs.answers = {dir.filePath("no/such/folder/x.tst")};
    messages.answers = {IDYES};
    const int newCalls = doc->newCalls;
    EXPECT_EQ(tmpl.OpenDocumentFile(QString()), nullptr);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(messages.messages[1].text.contains("Cannot find this file."));
    EXPECT_EQ(doc->newCalls, newCalls);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(CDocumentTemplateOpen, SavePromptYesWithCancelledSaveAsCancels)
{
    doc->SetModifiedFlag();
    FileDialogRecorder dialogs; // no answer: cancelled
    messages.answers = {IDYES};
    EXPECT_EQ(tmpl.OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(doc->IsModified());
}

// ---- Save ----

TEST_F(CDocumentOpen, SaveWritesAndClearsTheFlag)
{
    doc.number = 3;
    doc.text = "three";
    doc.SetModifiedFlag();
    // The save writes the file and clears the modified flag.
    EXPECT_TRUE(doc.OnSaveDocument(Path("s.tst")));
    EXPECT_EQ(ReadAll(Path("s.tst")), DocBytes(3, "three"));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CDocumentOpen, FailedSerializeKeepsTheOldFile)
{
    WriteAll(Path("s.tst"), DocBytes(1, "old"));
    doc.failStore = true;
    doc.SetModifiedFlag();
    // With failStore set, the write fails before the old file is replaced, so s.tst keeps its old
    // bytes and the flag stays set.
    EXPECT_FALSE(doc.OnSaveDocument(Path("s.tst")));
    EXPECT_EQ(messages.Texts(), QStringList{"Failed to save document."});
    EXPECT_EQ(ReadAll(Path("s.tst")), DocBytes(1, "old"));
    EXPECT_TRUE(doc.IsModified());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.tst"});
}

// Passes the target path from the parent test to the child process.
constexpr char kKilledSaveVariable[] = "DRAVIK_KILLED_SAVE_PATH";

// Run only as the child of the test below: saves, and is killed by the
// system in the last instant, between the complete temporary and the rename.
TEST(DocumentSaveChild, DISABLED_KilledBeforeTheRename)
{
    const QString path = qEnvironmentVariable(kKilledSaveVariable);
    ASSERT_FALSE(path.isEmpty());
    // The hook runs just before the temporary is renamed over the target, and SIGKILL ends the
    // process without any cleanup.
    SafeFileWrite::SetBeforeRenameHook([](const std::string&) { ::raise(SIGKILL); });
    TestDoc doc;
    doc.number = 2;
    doc.text = "killed";
    doc.OnSaveDocument(path);
    // Reached only if the kill never happened.
    ADD_FAILURE() << "not killed";
}

TEST_F(CDocumentOpen, SaveKilledInItsLastInstantLeavesATemporaryTheNextSaveRemoves)
{
    const QString path = Path("big.tst");
    WriteAll(path, DocBytes(1, "old"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kKilledSaveVariable, path);
    // The offscreen platform lets the child run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    // Re-runs this same test binary with disabled tests allowed, filtered to the child test alone.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DocumentSaveChild.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    // CrashExit confirms the kill; otherwise the child's output is shown.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    // Hidden files are listed because the temporary's name starts with a dot, which also sorts it
    // before big.tst.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_TRUE(left[0].startsWith(".dravik-")) << left[0].toStdString();
    // The killed save left the original untouched.
    EXPECT_EQ(ReadAll(path), DocBytes(1, "old"));

    doc.number = 3;
    doc.text = "saved";
    // The next save removes the stale temporary, so only big.tst remains, holding the new
    // contents.
    EXPECT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.tst"});
    EXPECT_EQ(ReadAll(path), DocBytes(3, "saved"));
}

// Saved through a link, the file it leads to is replaced and the link
// stays; a private file stays private.
TEST_F(CDocumentOpen, SaveGoesThroughALinkAndKeepsPermissions)
{
    const QString real = Path("real.tst");
    WriteAll(real, DocBytes(1, "old"));
    // Owner read and write only, i.e. mode 0600.
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(real, Path("link.tst")));
    doc.number = 4;
    doc.text = "four";
    // The link stays a link, the file it points to gets the new bytes, and masking with 07777
    // shows its permission bits are still 0600.
    ASSERT_TRUE(doc.OnSaveDocument(Path("link.tst")));
    EXPECT_TRUE(QFileInfo(Path("link.tst")).isSymLink());
    EXPECT_EQ(ReadAll(real), DocBytes(4, "four"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(CDocumentOpen, SaveIntoMissingFolderFails)
{
    const QString path = Path("missing/s.tst");
    // A missing folder gives the same not-found message as opening a missing file, and no file is
    // created.
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_EQ(messages.Texts(),
              QStringList{path +
                          "\nCannot find this file.\nVerify that the correct path and file name are given."});
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(CDocumentOpen, SaveOntoAFolderFails)
{
    QDir(dir.path()).mkdir("f.tst");
    // A folder with the target's name makes the save fail with one message and leaves the folder
    // in place.
    EXPECT_FALSE(doc.OnSaveDocument(Path("f.tst")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(QFileInfo(Path("f.tst")).isDir());
}

TEST_F(CDocumentTemplateOpen, FileSaveWithoutPathGoesToSaveAsWithExtension)
{
    FileDialogRecorder dialogs;
    dialogs.answers = {Path("picture")};
    doc->number = 9;
    doc->SetModifiedFlag();
    // Without a path, saving opens Save As, suggesting the title plus default extension and
    // offering the template filter and All Files; "picture" then gets ".tst" appended.
    EXPECT_TRUE(doc->DoFileSave());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const FileDialogRequest& r = dialogs.requests[0];
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.title, "Save As");
    EXPECT_EQ(r.fileName, "Untitled.tst"); // the title with the default extension
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].text, "Test Files (*.tst)");
    EXPECT_EQ(r.filters[0].patterns, QStringList{"*.tst"});
    EXPECT_EQ(r.filters[1].text, "All Files (*.*)");
    EXPECT_EQ(r.filters[1].patterns, QStringList{"*"});
    EXPECT_EQ(ReadAll(Path("picture.tst")), DocBytes(9, ""));
    EXPECT_EQ(doc->GetPathName(), Path("picture.tst"));
    EXPECT_EQ(doc->GetTitle(), "picture.tst");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CDocumentTemplateOpen, SaveAsKeepsAGivenExtension)
{
    FileDialogRecorder dialogs;
    // A name that already has an extension is kept as given, with nothing appended.
    dialogs.answers = {Path("picture.bin")};
    EXPECT_TRUE(doc->DoSave(QString()));
    EXPECT_TRUE(QFile::exists(Path("picture.bin")));
    EXPECT_FALSE(QFile::exists(Path("picture.bin.tst")));
}

TEST_F(CDocumentTemplateOpen, SaveAsAsksBeforeReplacing)
{
    WriteAll(Path("old.tst"), DocBytes(1, "old"));
    FileDialogRecorder dialogs;
    // No: back to the dialog, which is then cancelled.
    dialogs.answers = {Path("old")};
    messages.answers = {IDNO};
    doc->number = 2;
    EXPECT_FALSE(doc->DoSave(QString()));
    EXPECT_EQ(messages.Texts(), QStringList{"old.tst already exists.\nDo you want to replace it?"});
    EXPECT_EQ(messages.messages[0].type & MB_TYPEMASK, MB_YESNO);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].fileName, Path("old.tst"));
    EXPECT_EQ(ReadAll(Path("old.tst")), DocBytes(1, "old"));

    // Yes: replaced.
    messages.messages.clear();
    dialogs.answers = {Path("old.tst")};
    messages.answers = {IDYES};
    // Yes replaces old.tst with the document's number 2 and empty text.
    EXPECT_TRUE(doc->DoSave(QString()));
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(ReadAll(Path("old.tst")), DocBytes(2, ""));
}

TEST_F(CDocumentTemplateOpen, SaveAsStartsFromTheCurrentPath)
{
    WriteAll(Path("a.tst"), DocBytes(1, "one"));
    ASSERT_EQ(tmpl.OpenDocumentFile(Path("a.tst")), doc);
    FileDialogRecorder dialogs;
    // Save As opens its dialog at the document's current path.
    doc->OnFileSaveAs();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].fileName, Path("a.tst"));
}

TEST_F(CDocumentTemplateOpen, FileSaveWritesToThePathWithoutPrompt)
{
    WriteAll(Path("a.tst"), DocBytes(1, "one"));
    ASSERT_EQ(tmpl.OpenDocumentFile(Path("a.tst")), doc);
    FileDialogRecorder dialogs;
    doc->text = "uno";
    EXPECT_TRUE(doc->OnCommand(57603)); // ID_FILE_SAVE
    // A document with a path saves straight to it without any dialog.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(ReadAll(Path("a.tst")), DocBytes(1, "uno"));
}

TEST_F(CDocumentTemplateOpen, FailedSaveAsKeepsPathAndOldFile)
{
    WriteAll(Path("a.tst"), DocBytes(1, "one"));
    ASSERT_EQ(tmpl.OpenDocumentFile(Path("a.tst")), doc);
    WriteAll(Path("b.tst"), DocBytes(2, "two"));
    FileDialogRecorder dialogs;
    dialogs.answers = {Path("b.tst")};
    messages.answers = {IDYES}; // replace
    doc->failStore = true;
    // A failed Save As onto an existing b.tst leaves that file unchanged and keeps the document's
    // path at a.tst.
    EXPECT_FALSE(doc->DoSave(QString()));
    EXPECT_EQ(messages.Texts().last(), "Failed to save document.");
    EXPECT_EQ(ReadAll(Path("b.tst")), DocBytes(2, "two"));
    EXPECT_EQ(doc->GetPathName(), Path("a.tst"));
}
