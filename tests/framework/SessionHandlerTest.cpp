/*
 * Drives SessionHandler with a real AutosaveManager over two-document runs, to check what a
 * session end, a session restart and a start after a kill do with saved files and unsaved work.
 * Each test ends a first run in one of three ways: through CommitData and SaveState, through
 * Shutdown, or by going out of scope without Shutdown. A second run then starts on the same
 * autosave folder. The test checks what RecoverAtStart or OfferRecovery restored, how many message
 * boxes appeared, and that the folder's files are gone afterwards. MessageRecorder answers the
 * boxes and SessionManagerStandIn plays the session manager.
 */
#include "framework/SessionHandler.h"

#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "framework/AutosaveManager.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/CWinAppEx.h"
#include "framework/ISessionManager.h"
#include "support/FrameworkTestSupport.h"

using fwtest::MessageRecorder;
using fwtest::SessionManagerStandIn;
using fwtest::TestDoc;

namespace {

// Passed in full, or with single AFX_RESTART_MANAGER bits cleared, to show what each bit switches
// off.
constexpr DWORD kAll = 0x3F;

// A collage-like and a batch-like document, one template each.
struct PairApp
{
    PairApp()
    {
        for (const char* ext : {"note", "memo"}) {
            // The %1 puts the extension into the filter and default-extension fields, so each
            // template has its own file type.
            auto tmpl = std::make_unique<CSingleDocTemplate>(
                1, QStringLiteral("Doc\n\nDoc\nDoc Files (*.%1)\n.%1\nDoc.Document\nDoc.Document").arg(ext),
                [] { return std::make_unique<TestDoc>(); });
            CSingleDocTemplate* t = tmpl.get();
            app.AddDocTemplate(std::move(tmpl));
            // Opening with an empty path makes a new blank document; the pointer is kept so tests
            // can fill and inspect it.
            docs.push_back(static_cast<TestDoc*>(t->OpenDocumentFile(QString())));
        }
    }

    CWinAppEx app;
    std::vector<TestDoc*> docs;
};

class SessionHandlerTest : public ::testing::Test
{
protected:
    // Lists only names starting with t in the autosave folder; every recovery test expects none to
    // remain.
    QStringList Files() const { return QDir(m_dir.path()).entryList({"t*"}, QDir::Files); }

    // A run with a saved file in the first document and unsaved work in the
    // second, as the session (or a kill) ends it.
    QString SavedFile() const { return m_files.filePath("saved.note"); }
    // The first document ends saved and unmodified, so a later run can get it back only by
    // reopening its file. The second holds text and number 5 with the modified flag set, so only
    // an autosave copy can bring it back.
    void PrepareWork(PairApp& run)
    {
        run.docs[0]->text = QStringLiteral("on disk");
        ASSERT_TRUE(run.docs[0]->DoSave(SavedFile()));
        run.docs[1]->text = QStringLiteral("unsaved");
        run.docs[1]->number = 5;
        run.docs[1]->SetModifiedFlag();
    }

    fwtest::SettingsSandbox m_settings;
    QTemporaryDir m_dir;
    QTemporaryDir m_files;
};

TEST_F(SessionHandlerTest, SaveStateAsksForARestartNamingTheSessionKeyOnlyWithTheRestartBit)
{
    struct Case
    {
        DWORD flags;
        QString id;
        std::optional<QSessionManager::RestartHint> hint;
    };
    // A hostile id stays one argument: the command is never read by a shell.
    const QString hostile = QStringLiteral("id; rm -rf ~ $(x)");
    const Case cases[] = {
        {kAll, QStringLiteral("1d2e"), QSessionManager::RestartIfRunning},
        {kAll, hostile, QSessionManager::RestartIfRunning},
        {kAll & ~AFX_RESTART_MANAGER_SUPPORT_RESTART, QStringLiteral("1d2e"), QSessionManager::RestartNever},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        PairApp run;
        AutosaveManager autosave(&run.app, m_dir.path(), c.flags);
        ASSERT_TRUE(autosave.Start());
        SessionHandler handler(&autosave, c.flags);
        SessionManagerStandIn manager(c.id, QStringLiteral("k9"));
        // Without the restart bit the hint is RestartNever and no command is set. With it, the
        // command is the program path, -session, and the session id and key joined by an
        // underscore; for example, 1d2e and k9 become 1d2e_k9.
        handler.SaveState(manager);
        EXPECT_EQ(manager.hint, c.hint);
        if (c.hint == QSessionManager::RestartIfRunning) {
            ASSERT_TRUE(manager.command);
            // The hostile id arrives as one list element, not split at its spaces or semicolon.
            EXPECT_EQ(*manager.command,
                      (QStringList{QCoreApplication::applicationFilePath(), "-session", c.id + "_k9"}));
        } else {
            EXPECT_FALSE(manager.command);
        }
        autosave.Shutdown();
    }
}

TEST_F(SessionHandlerTest, SessionEndWritesCopiesWithoutAPromptAndTheyOutliveTheQuit)
{
    for (const DWORD flags :
         {kAll, kAll & ~(AFX_RESTART_MANAGER_SUPPORT_RECOVERY | AFX_RESTART_MANAGER_AUTOSAVE_AT_RESTART)}) {
        SCOPED_TRACE(flags);
        const bool saves = flags & AFX_RESTART_MANAGER_AUTOSAVE_AT_RESTART;
        {
            PairApp run;
            PrepareWork(run);
            AutosaveManager autosave(&run.app, m_dir.path(), flags);
            ASSERT_TRUE(autosave.Start());
            SessionHandler handler(&autosave, flags);
            MessageRecorder messages;
            SessionManagerStandIn manager(QStringLiteral("s1"), QStringLiteral("k1"));
            // SessionManagerStandIn refuses interaction by default, so CommitData must write
            // copies without showing any box.
            handler.CommitData(manager);
            EXPECT_TRUE(messages.messages.empty()) << "the session may refuse interaction";
            // The copy exists exactly when the autosave bit is set, and the document stays
            // modified because a copy does not count as a save.
            EXPECT_EQ(QFileInfo::exists(autosave.CopyPath(run.docs[1])), saves);
            EXPECT_TRUE(run.docs[1]->IsModified()) << "a copy is no save";
            // The quit that follows a session end has no prompts.
            autosave.Shutdown();
            // Shutdown after a session end must keep the copies for the next start.
            EXPECT_EQ(QFileInfo::exists(autosave.CopyPath(run.docs[1])), saves);
        }
        // The next start, not by the session, offers what was kept.
        PairApp next;
        AutosaveManager autosave(&next.app, m_dir.path(), flags);
        ASSERT_TRUE(autosave.Start());
        SessionHandler handler(&autosave, flags);
        MessageRecorder messages;
        // A start not made by the session asks once when a copy exists. The recorder's default
        // answer to a Yes/No box is Yes, so the unsaved text comes back.
        EXPECT_EQ(handler.RecoverAtStart(false, {}, {}), saves);
        EXPECT_EQ(messages.messages.size(), saves ? 1u : 0u);
        EXPECT_EQ(next.docs[1]->text, saves ? QStringLiteral("unsaved") : QString());
        autosave.Shutdown();
        // Recovery used up the copies, so the autosave folder ends empty.
        EXPECT_TRUE(Files().isEmpty());
    }
}

TEST_F(SessionHandlerTest, StartBySessionReopensItsFilesAndCopiesWithoutAsking)
{
    struct Case
    {
        const char* name;
        DWORD flags;
        const char* key; // the key the program is started with
        bool fileReopened;
        bool copyRestored;
        size_t questions;
    };
    // A matching key restores silently. Another key, or a cleared reopen bit even with the
    // matching key, falls back to one question; it is answered No here, so no copy is restored.
    const Case cases[] = {
        {"the session's key", kAll, "k1", true, true, 0},
        {"another key: the question (No), the files", kAll, "k0", true, false, 1},
        {"without reopening: the question (No)", kAll & ~AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES, "k1",
         false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            PairApp run;
            PrepareWork(run);
            AutosaveManager autosave(&run.app, m_dir.path(), c.flags);
            ASSERT_TRUE(autosave.Start());
            SessionHandler handler(&autosave, c.flags);
            SessionManagerStandIn manager(QStringLiteral("s1"), QStringLiteral("k1"));
            // CommitData writes the copies and SaveState records the restart, both before
            // Shutdown, as at a session end.
            handler.CommitData(manager);
            handler.SaveState(manager);
            autosave.Shutdown();
        }
        PairApp next;
        AutosaveManager autosave(&next.app, m_dir.path(), c.flags);
        ASSERT_TRUE(autosave.Start());
        SessionHandler handler(&autosave, c.flags);
        MessageRecorder messages;
        messages.answers = {IDNO};
        // True when anything came back: a reopened file or a restored copy.
        EXPECT_EQ(handler.RecoverAtStart(true, QStringLiteral("s1"), c.key),
                  c.fileReopened || c.copyRestored);
        EXPECT_EQ(messages.messages.size(), c.questions);
        // Unmodified: from its file; modified: from its copy.
        EXPECT_EQ(next.docs[0]->GetPathName(), c.fileReopened ? SavedFile() : QString());
        EXPECT_EQ(next.docs[0]->text, c.fileReopened ? QStringLiteral("on disk") : QString());
        // A reopened file loads unmodified, while a restored copy brings back the modified flag
        // along with its text and number.
        EXPECT_FALSE(next.docs[0]->IsModified());
        EXPECT_EQ(next.docs[1]->text, c.copyRestored ? QStringLiteral("unsaved") : QString());
        EXPECT_EQ(next.docs[1]->number, c.copyRestored ? 5 : 0);
        EXPECT_EQ(next.docs[1]->IsModified(), c.copyRestored);
        EXPECT_TRUE(Files().isEmpty());
        autosave.Shutdown();
    }
}

TEST_F(SessionHandlerTest, StartAfterAKillReopensTheFilesThatWereOpen)
{
    struct Case
    {
        const char* name;
        DWORD flags;
        int answer;
        bool fileReopened;
        bool copyRestored;
    };
    // Yes restores both; No still reopens the file but drops the copy; with the reopen bit
    // cleared, Yes restores the copy alone.
    const Case cases[] = {
        {"Yes", kAll, IDYES, true, true},
        {"No: the files only", kAll, IDNO, true, false},
        {"without reopening", kAll & ~AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES, IDYES, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            PairApp run;
            PrepareWork(run);
            AutosaveManager autosave(&run.app, m_dir.path(), c.flags);
            ASSERT_TRUE(autosave.Start());
            // SaveNow writes the copies, and skipping Shutdown leaves them as a killed process
            // would.
            autosave.SaveNow();
            // Killed: no Shutdown.
        }
        PairApp next;
        AutosaveManager autosave(&next.app, m_dir.path(), c.flags);
        ASSERT_TRUE(autosave.Start());
        SessionHandler handler(&autosave, c.flags);
        MessageRecorder messages;
        messages.answers = {c.answer};
        EXPECT_TRUE(handler.RecoverAtStart(false, {}, {}));
        // After a kill the question is asked exactly once, whatever the answer or flags.
        EXPECT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(next.docs[0]->GetPathName(), c.fileReopened ? SavedFile() : QString());
        EXPECT_EQ(next.docs[0]->text, c.fileReopened ? QStringLiteral("on disk") : QString());
        EXPECT_FALSE(next.docs[0]->IsModified());
        EXPECT_EQ(next.docs[1]->text, c.copyRestored ? QStringLiteral("unsaved") : QString());
        EXPECT_EQ(next.docs[1]->IsModified(), c.copyRestored);
        EXPECT_TRUE(Files().isEmpty());
        autosave.Shutdown();
    }
}

TEST_F(SessionHandlerTest, ReopenSkipsAFileReplacedByAFifo)
{
    {
        PairApp run;
        PrepareWork(run);
        AutosaveManager autosave(&run.app, m_dir.path(), kAll);
        ASSERT_TRUE(autosave.Start());
        autosave.SaveNow();
    }
    // The saved file is replaced by a FIFO at the same path after the run ends, so an attempt to
    // reopen it would wait on the FIFO.
    ASSERT_TRUE(QFile::remove(SavedFile()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(SavedFile()).constData(), 0600), 0);
    PairApp next;
    AutosaveManager autosave(&next.app, m_dir.path(), kAll);
    ASSERT_TRUE(autosave.Start());
    MessageRecorder messages;
    // The question is answered Yes by default, so the copy is restored while the FIFO is skipped
    // without an error box.
    EXPECT_TRUE(autosave.OfferRecovery());
    EXPECT_EQ(messages.messages.size(), 1u) << "the question only";
    // An empty path shows the FIFO was not opened as the document.
    EXPECT_TRUE(next.docs[0]->GetPathName().isEmpty());
    EXPECT_EQ(next.docs[1]->text, QStringLiteral("unsaved"));
    autosave.Shutdown();
}

} // namespace
