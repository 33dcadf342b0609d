/*
 * Checks the application object: its templates and how a file is matched to one, the open and new
 * commands, the recent-file list and its stored copy, profile settings, the operating-system
 * version query, the save prompt on exit, and routing of save through the frame. TwoTemplateApp
 * builds two single-document templates, each with one document made up front, and a main frame
 * showing a view of each; the collage view is active and the batch view hidden. Settings, messages
 * and file dialogs go to recorders, so each test can script answers and inspect what would have
 * been shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "framework/CFrameWndEx.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/CWinAppEx.h"
#include "framework/support/FrameworkTestSupport.h"

using namespace fwtest;

namespace {

// Template strings of newline-separated fields; the fourth field is the text the open dialog shows
// as that template's filter.
const QString kCollage =
    QStringLiteral("DRAVIK Photo\n\nDRAVIK Photo\nPIC (*.pic)\n.pic\nZarnova.Document\nZarnova.Document");
const QString kBatch =
    QStringLiteral("Tolvane\n\nTolvane\nTolvane Files (*.tqx)\n.tqx\nTolvane.Document\nTolvane.Document");

// Creates or empties a file; ASSERT here only returns from Touch, so the calling test goes on even
// if the file could not be made.
void Touch(const QString& path, const QByteArray& bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The program's application in small: two templates, each with its one
// document, and one frame showing a view of each.
class TwoTemplateApp : public ::testing::Test
{
protected:
    SettingsSandbox settings;
    MessageRecorder messages;
    QTemporaryDir dir;
    CWinAppEx app;
    CSingleDocTemplate* collage = nullptr;
    CSingleDocTemplate* batch = nullptr;
    TestDoc* collageDoc = nullptr;
    TestDoc* batchDoc = nullptr;
    CFrameWndEx* frame = nullptr;
    CView* collageView = nullptr;
    CView* batchView = nullptr;

    void SetUp() override
    {
        // Keeps up to four recent files; without this call there is no list at all.
        app.LoadStdProfileSettings(4);
        auto c =
            std::make_unique<CSingleDocTemplate>(128, kCollage, [] { return std::make_unique<TestDoc>(); });
        auto b =
            std::make_unique<CSingleDocTemplate>(129, kBatch, [] { return std::make_unique<TestDoc>(); });
        collage = c.get();
        batch = b.get();
        app.AddDocTemplate(std::move(c));
        app.AddDocTemplate(std::move(b));
        collageDoc = static_cast<TestDoc*>(collage->CreateNewDocument());
        batchDoc = static_cast<TestDoc*>(batch->CreateNewDocument());

        auto f = std::make_unique<CFrameWndEx>();
        frame = f.get();
        // The application owns the frame from here on, and TearDown destroys it through
        // DestroyWindows.
        app.SetMainWnd(std::move(f));
        CCreateContext context;
        context.m_pNewViewClass = [](QWidget* parent) { return new LogView("collage", nullptr, parent); };
        context.m_pCurrentDoc = collageDoc;
        ASSERT_TRUE(frame->LoadFrame(128, &context));
        // The first view is the active one, or is found by the first pane id if none is active
        // yet.
        collageView = frame->GetActiveView() ? frame->GetActiveView()
                                             : qobject_cast<CView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
        context.m_pNewViewClass = [](QWidget* parent) { return new LogView("batch", nullptr, parent); };
        context.m_pCurrentDoc = batchDoc;
        // The second view gets its own id and stays hidden, so the collage view remains the
        // visible pane.
        batchView = frame->CreateView(&context, AFX_IDW_PANE_FIRST + 50);
        batchView->hide();
        // An empty name hands back each template's existing document, the same object made above.
        ASSERT_EQ(collage->OpenDocumentFile(QString()), collageDoc);
        ASSERT_EQ(batch->OpenDocumentFile(QString()), batchDoc);
    }

    void TearDown() override { app.DestroyWindows(); }

    QString Path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST(CWinAppExCurrent, AfxGetAppIsTheLastConstructed)
{
    // AfxGetApp points at the most recently constructed application only while it lives; the main
    // window is whatever m_pMainWnd holds.
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinAppEx app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(CWinAppEx::AfxGetApp(), &app);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        QWidget w;
        app.m_pMainWnd = &w;
        EXPECT_EQ(AfxGetMainWnd(), &w);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(TwoTemplateApp, TemplatesInRegistrationOrder)
{
    ASSERT_EQ(app.GetTemplates().size(), 2u);
    EXPECT_EQ(app.GetTemplates()[0].get(), collage);
    EXPECT_EQ(app.GetTemplates()[1].get(), batch);
}

TEST_F(TwoTemplateApp, OpenPicksTheTemplateByExtensionCaseInsensitive)
{
    // Matching ignores case: .TQX picks the second template and .Pic the first, and only the
    // picked document gets the path.
    Touch(Path("set.TQX"));
    Touch(Path("c.Pic"));
    EXPECT_EQ(app.OpenDocumentFile(Path("set.TQX")), batchDoc);
    EXPECT_EQ(batchDoc->GetPathName(), Path("set.TQX"));
    EXPECT_TRUE(collageDoc->GetPathName().isEmpty());
    EXPECT_EQ(app.OpenDocumentFile(Path("c.Pic")), collageDoc);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TwoTemplateApp, UnknownExtensionGoesToTheFirstTemplate)
{
    Touch(Path("notes.txt"));
    // No template claims .txt or a name without an extension, so both open in the first template's
    // document.
    EXPECT_EQ(app.OpenDocumentFile(Path("notes.txt")), collageDoc);
    Touch(Path("noext"));
    EXPECT_EQ(app.OpenDocumentFile(Path("noext")), collageDoc);
}

TEST_F(TwoTemplateApp, FileAlreadyOpenIsNotReadAgain)
{
    Touch(Path("a.pic"));
    ASSERT_EQ(app.OpenDocumentFile(Path("a.pic")), collageDoc);
    const int reads = collageDoc->deleteCalls;
    collageDoc->SetModifiedFlag();
    // The path differs in text but names the same file, so the modified document is handed back as
    // it is: deleteCalls does not move and no save prompt appears.
    EXPECT_EQ(app.OpenDocumentFile(Path("sub/../a.pic")), collageDoc);
    EXPECT_EQ(collageDoc->deleteCalls, reads);
    EXPECT_TRUE(messages.messages.empty()); // no save prompt either
}

TEST_F(TwoTemplateApp, FileOpenCommandPromptsWithAllTemplates)
{
    Touch(Path("b.tqx"));
    FileDialogRecorder dialogs;
    dialogs.answers = {Path("b.tqx")};
    // This command id shows one Open dialog whose filters are each template's filter text in
    // registration order plus an all-files entry with pattern *; the answer opens in the matching
    // document.
    EXPECT_TRUE(app.OnCommand(57601));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const FileDialogRequest& r = dialogs.requests[0];
    EXPECT_TRUE(r.open);
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_EQ(r.title, "Open");
    ASSERT_EQ(r.filters.size(), 3u);
    EXPECT_EQ(r.filters[0].text, "PIC (*.pic)");
    EXPECT_EQ(r.filters[1].text, "Tolvane Files (*.tqx)");
    EXPECT_EQ(r.filters[2].text, "All Files (*.*)");
    EXPECT_EQ(r.filters[2].patterns, QStringList{"*"});
    EXPECT_EQ(batchDoc->GetPathName(), Path("b.tqx"));
}

TEST_F(TwoTemplateApp, PromptForOneTemplate)
{
    FileDialogRecorder dialogs;
    QString name;
    // For one template only its filter and the all-files entry are offered; the recorder has no
    // answer, so the prompt fails and leaves the name empty.
    EXPECT_FALSE(app.DoPromptFileName(name, "Open", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true, batch));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    ASSERT_EQ(dialogs.requests[0].filters.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].filters[0].text, "Tolvane Files (*.tqx)");
    EXPECT_EQ(dialogs.requests[0].filters[0].patterns, QStringList{"*.tqx"});
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(TwoTemplateApp, OpenPromptRefusesAMissingFile)
{
    Touch(Path("real.pic"));
    FileDialogRecorder dialogs;
    dialogs.answers = {Path("gone.pic"), Path("real.pic")};
    QString name;
    // The first answer names a missing file; with OFN_FILEMUSTEXIST the user is told and asked
    // again, and the second, existing file is accepted.
    EXPECT_TRUE(app.DoPromptFileName(name, "Open", OFN_FILEMUSTEXIST, true, collage));
    EXPECT_EQ(name, Path("real.pic"));
    EXPECT_EQ(messages.Texts(),
              QStringList{Path("gone.pic") + "\nFile not found.\nCheck the file name and try again."});
}

TEST_F(TwoTemplateApp, NewCommandOfTheApplicationUsesTheFirstTemplate)
{
    collageDoc->SetPathName(Path("x.pic"), false);
    batchDoc->SetPathName(Path("y.tqx"), false);
    // The application's new-document command resets only the first template's document; the second
    // keeps its path.
    EXPECT_TRUE(app.OnCommand(57600));
    EXPECT_TRUE(collageDoc->GetPathName().isEmpty());
    EXPECT_EQ(batchDoc->GetPathName(), Path("y.tqx"));
}

TEST_F(TwoTemplateApp, RecentFilesMostRecentFirstWithoutDuplicates)
{
    for (const char* name : {"1.pic", "2.pic", "3.pic", "4.pic", "5.pic"})
        Touch(Path(name));
    // Opening 1, 2, 3, 2, 4, 5 gives [1], [2,1], [3,2,1], [2,3,1], [4,2,3,1], [5,4,2,3]: a
    // reopened file moves to the front, and the oldest drops out past four.
    for (const char* name : {"1.pic", "2.pic", "3.pic", "2.pic", "4.pic", "5.pic"}) {
        // Cleared so that no save prompt interrupts the next open.
        collageDoc->SetModifiedFlag(false);
        ASSERT_NE(app.OpenDocumentFile(Path(name)), nullptr) << name;
        collageDoc->SetPathName(Path("elsewhere.pic"), false); // so that the next open reads again
    }
    const QStringList expected{Path("5.pic"), Path("4.pic"), Path("2.pic"), Path("3.pic")};
    EXPECT_EQ(app.GetRecentFileList(), expected);

    // The stored copy uses the application's name as both organisation and application, one FileN
    // key per entry, and nothing past the fourth.
    QSettings store("DRAVIK Photo", "DRAVIK Photo");
    store.beginGroup("Recent File List");
    EXPECT_EQ(store.value("File1").toString(), expected[0]);
    EXPECT_EQ(store.value("File2").toString(), expected[1]);
    EXPECT_EQ(store.value("File3").toString(), expected[2]);
    EXPECT_EQ(store.value("File4").toString(), expected[3]);
    EXPECT_FALSE(store.contains("File5"));
    store.endGroup();

    // A new application reads the list back.
    CWinAppEx second;
    // A second application loading the same settings gets the list back.
    second.LoadStdProfileSettings(4);
    EXPECT_EQ(second.GetRecentFileList(), expected);
}

TEST(CWinAppExRecent, NoListBeforeLoadStdProfileSettings)
{
    SettingsSandbox settings;
    CWinAppEx app;
    app.AddToRecentFileList("/tmp/a.pic");
    // Adding before LoadStdProfileSettings is ignored.
    EXPECT_TRUE(app.GetRecentFileList().isEmpty());
}

TEST(CWinAppExSettings, ProfileValuesUnderDravikPhoto)
{
    SettingsSandbox settings;
    CWinAppEx app;
    app.SetRegistryKey("DRAVIK Photo");
    EXPECT_EQ(app.GetRegistryKey(), "DRAVIK Photo");
    // Missing values and values that are not numbers give the default back; strings come back as
    // written.
    EXPECT_EQ(app.GetProfileInt("Settings", "ApplicationLook", 219), 219);
    EXPECT_TRUE(app.WriteProfileInt("Settings", "ApplicationLook", 212));
    EXPECT_EQ(app.GetProfileInt("Settings", "ApplicationLook", 219), 212);
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "x y"));
    EXPECT_EQ(app.GetProfileString("Settings", "Name"), "x y");
    EXPECT_EQ(app.GetProfileString("Settings", "Missing", "dflt"), "dflt");
    EXPECT_TRUE(app.WriteProfileString("Settings", "NotANumber", "abc"));
    EXPECT_EQ(app.GetProfileInt("Settings", "NotANumber", 7), 7);

    QSettings store("DRAVIK Photo", "DRAVIK Photo");
    EXPECT_EQ(store.value("Settings/ApplicationLook").toInt(), 212);
    // The store file lies under the sandbox, in a folder named by organisation and then
    // application.
    EXPECT_TRUE(store.fileName().startsWith(settings.Path()));
    EXPECT_TRUE(store.fileName().contains("DRAVIK Photo/DRAVIK Photo"));
}

TEST(CWinAppExSettings, StoreFollowsTheRegistryKeyAndTheProgramsName)
{
    SettingsSandbox settings;
    CWinAppEx app;
    EXPECT_EQ(AfxGetAppName(), "DRAVIK Photo"); // the process's name until the application names itself
    app.SetAppName("Sample Name");
    EXPECT_EQ(AfxGetAppName(), "Sample Name");
    const struct
    {
        const char* key;
        const char* organisation;
    } cases[] = {{"", "Sample Name"}, {"Some Vendor", "Some Vendor"}};
    // With an empty registry key the organisation is the application name, and with a key it is
    // the key; either way the application part is the name set by SetAppName, and nothing reaches
    // the store under the process's own name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        app.SetRegistryKey(c.key);
        EXPECT_TRUE(app.WriteProfileString("Settings", "Where", c.organisation));
        QSettings store(c.organisation, "Sample Name");
        EXPECT_EQ(store.value("Settings/Where").toString(), c.organisation);
        EXPECT_TRUE(store.fileName().contains(QString(c.organisation) + "/Sample Name"));
    }
    EXPECT_FALSE(QSettings("DRAVIK Photo", "DRAVIK Photo").contains("Settings/Where"));
}

TEST(CWinAppExVersion, ReportsACurrentDesktop)
{
    CWinAppEx app;
    // Before InitOsVersion the version structure is all zero.
    EXPECT_EQ(app.m_osVersion.dwMajorVersion, 0u); // not filled before the query
    app.InitOsVersion();
    // The size field is set before the query, and the real query reports major version 10.
    EXPECT_EQ(app.m_osVersion.dwOSVersionInfoSize, 284u);
    EXPECT_EQ(app.m_osVersion.dwMajorVersion, 10u);
    EXPECT_EQ(app.m_osVersion.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

TEST(CWinAppExVersion, FailedQueryGivesMajorFiveAndZeros)
{
    // SetVersionQuery swaps in a new query function and returns the old one, which is put back at
    // the end.
    auto previous = CWinAppEx::SetVersionQuery([](OSVERSIONINFOW& info) {
        EXPECT_EQ(info.dwOSVersionInfoSize, 284u);
        info.dwMinorVersion = 77; // scribbles, then fails
        return false;
    });
    CWinAppEx app;
    app.InitOsVersion();
    EXPECT_EQ(app.m_osVersion.dwOSVersionInfoSize, 284u);
    // A failed query leaves major 5 and zeros everywhere else, discarding the 77 the query wrote.
    EXPECT_EQ(app.m_osVersion.dwMajorVersion, 5u);
    EXPECT_EQ(app.m_osVersion.dwMinorVersion, 0u);
    EXPECT_EQ(app.m_osVersion.dwBuildNumber, 0u);
    EXPECT_EQ(app.m_osVersion.dwPlatformId, 0u);
    EXPECT_EQ(app.m_osVersion.szCSDVersion[0], u'\0');
    CWinAppEx::SetVersionQuery(previous);

    OSVERSIONINFOW info{};
    // The platform call made directly still reports major 10.
    EXPECT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
}

TEST(CWinAppExVersion, ReplacedQueryIsUsed)
{
    auto previous = CWinAppEx::SetVersionQuery([](OSVERSIONINFOW& info) {
        // A query that succeeds is taken as it is.
        info.dwMajorVersion = 5;
        info.dwMinorVersion = 1;
        return true;
    });
    CWinAppEx app;
    app.InitOsVersion();
    EXPECT_EQ(app.m_osVersion.dwMajorVersion, 5u);
    EXPECT_EQ(app.m_osVersion.dwMinorVersion, 1u);
    CWinAppEx::SetVersionQuery(previous);
}

// ---- Exit: the save prompt ----

TEST_F(TwoTemplateApp, ExitAsksForTheModifiedDocumentAndCancelKeepsTheFrame)
{
    frame->show();
    batchDoc->SetModifiedFlag();
    // One prompt for the modified document; Cancel makes close fail, the frame stays visible and
    // the document keeps its modified flag.
    messages.answers = {IDCANCEL};
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(messages.Texts(), QStringList{"Save changes to Untitled?"});
    EXPECT_TRUE(batchDoc->IsModified());
}

TEST_F(TwoTemplateApp, ExitWithNoClosesWithoutSaving)
{
    frame->show();
    batchDoc->SetModifiedFlag();
    // No closes the frame without opening a save dialog.
    messages.answers = {IDNO};
    FileDialogRecorder dialogs;
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(TwoTemplateApp, ExitWithYesSaves)
{
    frame->show();
    collageDoc->SetModifiedFlag();
    collageDoc->number = 12;
    messages.answers = {IDYES};
    FileDialogRecorder dialogs;
    // Yes opens Save As; the answer has no extension, so the template's .pic is added.
    dialogs.answers = {Path("saved")};
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(QFile::exists(Path("saved.pic")));
    EXPECT_EQ(messages.Texts(), QStringList{"Save changes to Untitled?"});
}

TEST_F(TwoTemplateApp, ExitCommandWithoutModifiedDocumentsAsksNothing)
{
    frame->show();
    // The exit command closes the frame with no prompt when nothing is modified.
    EXPECT_TRUE(app.OnCommand(57665));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TwoTemplateApp, FrameRoutesSaveToTheActiveViewsDocument)
{
    FileDialogRecorder dialogs;
    dialogs.answers = {Path("routed")};
    // Save As goes to the active view's document, so the collage document becomes routed.pic
    // first.
    EXPECT_EQ(frame->GetActiveView(), collageView);
    EXPECT_TRUE(frame->OnCmdMsg(57604)); // Save As
    EXPECT_TRUE(QFile::exists(Path("routed.pic")));
    EXPECT_EQ(collageDoc->GetPathName(), Path("routed.pic"));

    // After switching the active view without notifying, the same command saves the batch document
    // as routed.tqx, and the frame title follows its new name.
    frame->SetActiveView(batchView, false);
    dialogs.answers = {Path("routed")};
    EXPECT_TRUE(frame->OnCmdMsg(57604));
    EXPECT_TRUE(QFile::exists(Path("routed.tqx")));
    EXPECT_EQ(frame->windowTitle(), "routed.tqx - DRAVIK Photo");
}

// ---- The real dialog, set up but not run ----

TEST(FileDialogSetUp, ShowsTheTextsAndFiltersByThePatterns)
{
    FileDialogRequest r;
    r.open = false;
    r.title = "Save As";
    r.fileName = QDir::temp().filePath("Untitled.pic");
    r.filters = {{"PIC (*.pic)", {"*.pic"}}, {"All Files (*.*)", {"*"}}};
    QFileDialog dialog;
    // SetUpFileDialog configures Qt's own dialog rather than the native one, without overwrite
    // confirmation and in save mode.
    SetUpFileDialog(dialog, r);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.windowTitle(), "Save As");
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "PIC (*.pic)");
    EXPECT_EQ(combo->itemText(1), "All Files (*.*)");
    // The shown texts stay as given, while the name filters use the patterns: the all-files entry
    // filters by (*), not (*.*).
    EXPECT_TRUE(dialog.nameFilters().at(0).endsWith("(*.pic)"));
    EXPECT_TRUE(dialog.nameFilters().at(1).endsWith("(*)"));
}

TEST(FileDialogSetUp, RunWithoutHookShowsQtsDialog)
{
    FileDialogRequest r;
    r.open = true;
    r.fileMustExist = true;
    r.title = "Open";
    r.filters = {{"All Files (*.*)", {"*"}}};
    bool seen = false;
    // A zero-delay timer runs once the modal dialog's loop is going; it finds the dialog, checks
    // that fileMustExist chose the existing-file mode, and rejects it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->reject();
    });
    // A rejected dialog gives no value.
    EXPECT_FALSE(RunFileDialog(r).has_value());
    EXPECT_TRUE(seen);
}
