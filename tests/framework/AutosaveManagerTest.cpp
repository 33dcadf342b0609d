/*
 * Drives AutosaveManager against small test applications whose templates each open one TestDoc,
 * with the autosave interval written to the profile before any manager is made. Each test gets a
 * temporary folder for the copies, whose names start with t, and each copy has a note file with
 * the extra ".path" suffix beside it. The tests call Start, SaveNow, WaitForWrites, OfferRecovery
 * and Shutdown in the order a program run would. HeldWriter stops the writer thread inside the
 * write hook so that ordering, threading and exit can be checked, and message hooks answer the
 * recovery question. A crash is modelled by dropping a manager without Shutdown, and in one test
 * by killing a child run of this test binary.
 */
#include "framework/AutosaveManager.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include "framework/CArchive.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/CWinAppEx.h"
#include "support/FrameworkTestSupport.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

using fwtest::MessageRecorder;
using fwtest::TestDoc;

namespace {

// The exact recovery question. Tests compare the recorded or hooked message text with it.
const QString kPrompt =
    QStringLiteral("DRAVIK Photo did not close properly. Restore the unsaved collage and batch settings?");
// Passes the copy folder from the parent test to the child run; the child fails at once when it is
// not set.
constexpr char kChildFolderVariable[] = "DRAVIK_AUTOSAVE_CHILD_FOLDER";

// Counts the firings of the autosave timer (the one very coarse timer of its
// interval): a pass that should have done nothing is known to have run.
class AutosaveTicks : public QObject
{
public:
    // Filters the events of the whole application, so timers of every object are seen. The
    // destructor removes the filter, so the filter never outlives the counter.
    explicit AutosaveTicks(int intervalMs) : m_interval(intervalMs) { QCoreApplication::instance()->installEventFilter(this); }
    ~AutosaveTicks() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts a timer event only when its id is the QTimer's own and the timer is very coarse
        // with the given interval. Returning false passes every event on unchanged.
        if (event->type() == QEvent::Timer) {
            const auto* timer = qobject_cast<QTimer*>(watched);
            if (timer && timer->timerType() == Qt::VeryCoarseTimer && timer->interval() == m_interval &&
                static_cast<QTimerEvent*>(event)->timerId() == timer->timerId())
                ++m_count;
        }
        return false;
    }

private:
    int m_interval;
    int m_count = 0;
};

// An application with one template and its document, as the program has two.
struct NoteApp
{
    NoteApp(int intervalMs = 60 * 1000)
    {
        auto tmpl = std::make_unique<CSingleDocTemplate>(
            1, QStringLiteral("Note\n\nNote\nNote Files (*.note)\n.note\nNote.Document\nNote.Document"),
            [] { return std::make_unique<TestDoc>(); });
        CSingleDocTemplate* t = tmpl.get();
        app.AddDocTemplate(std::move(tmpl));
        // OpenDocumentFile with an empty path creates the template's new document, which is kept
        // here as a TestDoc.
        doc = static_cast<TestDoc*>(t->OpenDocumentFile(QString()));
        // The interval is written to the profile here, before any manager in these tests is made
        // or started.
        app.WriteProfileInt(AutosaveManager::kIntervalSection, AutosaveManager::kIntervalEntry, intervalMs);
    }

    CWinAppEx app;
    TestDoc* doc = nullptr;
};

// Two templates and their documents, as the program has a collage and a batch.
struct PairApp
{
    explicit PairApp(int intervalMs = 60 * 1000)
    {
        // Two templates, told apart by extension, each with its own document, so the copies of two
        // documents are written side by side.
        for (const char* ext : {"note", "memo"}) {
            auto tmpl = std::make_unique<CSingleDocTemplate>(
                1, QStringLiteral("Doc\n\nDoc\nDoc Files (*.%1)\n.%1\nDoc.Document\nDoc.Document").arg(ext),
                [] { return std::make_unique<TestDoc>(); });
            CSingleDocTemplate* t = tmpl.get();
            app.AddDocTemplate(std::move(tmpl));
            docs.push_back(static_cast<TestDoc*>(t->OpenDocumentFile(QString())));
        }
        app.WriteProfileInt(AutosaveManager::kIntervalSection, AutosaveManager::kIntervalEntry, intervalMs);
    }

    CWinAppEx app;
    std::vector<TestDoc*> docs;
};

// What Save would write for `doc`.
QByteArray Bytes(CDocument* doc)
{
    // Stores through a CArchive into a memory buffer, so documents can be compared byte for byte
    // before a crash and after a restore.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    doc->Serialize(ar);
    return buffer.data();
}

class AutosaveManagerTest : public ::testing::Test
{
protected:
    // The copy name of the first template's first document. Files lists the regular files whose
    // names start with t: the copies and their notes.
    QString Copy() const { return m_dir.filePath("t0-d0.note"); }
    QStringList Files() const { return QDir(m_dir.path()).entryList({"t*"}, QDir::Files); }

    fwtest::SettingsSandbox m_settings;
    QTemporaryDir m_dir;
};

TEST_F(AutosaveManagerTest, ModifiedDocumentLeavesACopyAfterTheIntervalAndCleanExitLeavesNone)
{
    NoteApp note(50);
    AutosaveManager manager(&note.app, m_dir.path());
    ASSERT_TRUE(manager.Start());
    EXPECT_EQ(manager.CopyPath(note.doc), Copy());

    // Two firings of the 50 ms timer show that autosave passes ran while the document was still
    // unmodified.
    AutosaveTicks ticks(50);
    ASSERT_TRUE(support::WaitFor([&] { return ticks.Count() >= 2; }));
    EXPECT_TRUE(Files().isEmpty()) << "an unmodified document has no copy";

    note.doc->text = QStringLiteral("unsaved work");
    note.doc->number = 7;
    note.doc->SetModifiedFlag();
    // Once the document is modified, a later pass writes the copy. Waiting for the file avoids
    // relying on a fixed sleep.
    ASSERT_TRUE(support::WaitFor([&] { return QFileInfo::exists(Copy()); }));
    EXPECT_TRUE(note.doc->IsModified()) << "autosave is no save";
    EXPECT_TRUE(note.doc->GetPathName().isEmpty());

    // The copy is the document's own file: it opens as one.
    TestDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(Copy()));
    EXPECT_EQ(reread.text, QStringLiteral("unsaved work"));
    EXPECT_EQ(reread.number, 7);

    // Shutdown removes the copies and leaves the manager inactive.
    manager.Shutdown();
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_FALSE(manager.IsActive());
}

TEST_F(AutosaveManagerTest, SaveAndDiscardRemoveTheCopy)
{
    NoteApp note;
    AutosaveManager manager(&note.app, m_dir.path());
    ASSERT_TRUE(manager.Start());
    QTemporaryDir userDir;
    const QString userFile = userDir.filePath("mine.note");

    note.doc->text = QStringLiteral("a");
    note.doc->SetModifiedFlag();
    // SaveNow queues the copy and WaitForWrites waits until the writer is done, so the existence
    // check cannot race the write.
    manager.SaveNow();
    manager.WaitForWrites();
    ASSERT_TRUE(QFileInfo::exists(Copy()));
    ASSERT_TRUE(note.doc->OnSaveDocument(userFile));
    // Saving to a user file removes the copy and its note, also on the writer, hence the wait
    // before the checks.
    manager.WaitForWrites();
    EXPECT_FALSE(QFileInfo::exists(Copy())) << "saved";
    EXPECT_FALSE(QFileInfo::exists(Copy() + ".path"));

    note.doc->SetModifiedFlag();
    manager.SaveNow();
    manager.WaitForWrites();
    ASSERT_TRUE(QFileInfo::exists(Copy()));
    MessageRecorder messages;
    // The recorder answers the save prompt with IDNO, which discards the changes; SaveModified
    // still returns true, so closing can go on.
    messages.answers = {IDNO};
    EXPECT_TRUE(note.doc->SaveModified());
    manager.WaitForWrites();
    EXPECT_FALSE(QFileInfo::exists(Copy())) << "discarded at the prompt";
    // The user's file was never written by the autosave.
    TestDoc mine;
    ASSERT_TRUE(mine.OnOpenDocument(userFile));
    EXPECT_EQ(mine.text, QStringLiteral("a"));
}

// Holds the writer thread in the write hook until opened; records the file
// operations it saw and the threads they ran on.
struct HeldWriter
{
    // The hook runs on the writer thread for each file operation. It records the file name and the
    // thread, wakes any waiter, and then blocks until Open sets the flag. guard hands this hook to
    // SetWriteHookForTesting.
    HeldWriter()
        : guard(&AutosaveManager::SetWriteHookForTesting, [this](const QString& path) {
              std::unique_lock<std::mutex> lock(mutex);
              paths << QFileInfo(path).fileName();
              threads.push_back(std::this_thread::get_id());
              changed.notify_all();
              changed.wait(lock, [this] { return open; });
          })
    {
    }
    // Opening in the destructor releases a writer that is still held, so an early test exit does
    // not leave it blocked.
    ~HeldWriter() { Open(); }
    void Open()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    // True once the writer has reached the hook for at least one file.
    bool Entered()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return !paths.isEmpty();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    QStringList paths;
    std::vector<std::thread::id> threads;
    // Declared last, so it is destroyed first: after the destructor's Open, while the mutex and
    // the flag still exist.
    support::ScopedHook<AutosaveManager::WriteHook, AutosaveManager::WriteHook> guard;
};

// The state letter of a thread of this process ('S' while it waits).
char ThreadState(pid_t tid)
{
    // The per-thread stat file on Linux. The state letter follows the thread name, which is
    // written in parentheses.
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    // The thread name may itself contain spaces or ')', so the letter is taken two characters
    // after the last ')'. A missing or short file gives '?'.
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() ? text[end + 2] : '?';
}

TEST_F(AutosaveManagerTest, CopiesAreWrittenOffTheWindowThreadInTheOrderAsked)
{
    NoteApp note;
    AutosaveManager manager(&note.app, m_dir.path());
    ASSERT_TRUE(manager.Start());
    QTemporaryDir userDir;
    HeldWriter writer;

    note.doc->text = QStringLiteral("a");
    note.doc->SetModifiedFlag();
    manager.SaveNow(); // returns while its write is held
    ASSERT_TRUE(support::WaitFor([&] { return writer.Entered(); }));
    // While the writer is held, the copy is not yet on disk.
    EXPECT_FALSE(QFileInfo::exists(Copy()));
    // The user saves meanwhile: the copy's removal waits behind its write.
    ASSERT_TRUE(note.doc->OnSaveDocument(userDir.filePath("mine.note")));
    writer.Open();
    manager.WaitForWrites();

    // After the held write and the queued removal have both run, neither the copy nor its note
    // remains.
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
    const std::lock_guard<std::mutex> lock(writer.mutex);
    // Note before copy: a copy that exists always has its note.
    EXPECT_EQ(writer.paths.mid(0, 2), (QStringList{"t0-d0.note.path", "t0-d0.note"}));
    EXPECT_EQ(writer.paths.count("t0-d0.note"), 2) << "written, then removed";
    // Every hook call ran on a thread other than the test thread, which is the window thread here.
    for (const std::thread::id id : writer.threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(AutosaveManagerTest, ExitWaitsForAWriteInFlightAndLeavesNoCopy)
{
    NoteApp note;
    AutosaveManager manager(&note.app, m_dir.path());
    ASSERT_TRUE(manager.Start());
    HeldWriter writer;
    note.doc->SetModifiedFlag();
    manager.SaveNow();
    ASSERT_TRUE(support::WaitFor([&] { return writer.Entered(); }));

    // The writer goes on only once this thread waits, in Shutdown.
    const pid_t self = pid_t(::syscall(SYS_gettid));
    // Polls the test thread and opens the writer only once that thread sleeps. This shows that
    // Shutdown waits for the write in flight instead of returning before it.
    std::thread opener([&] {
        while (ThreadState(self) != 'S')
            std::this_thread::yield();
        writer.Open();
    });
    manager.Shutdown();
    manager.WaitForWrites();
    opener.join();
    // No copy is left, even though the held write finished during Shutdown.
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
}

TEST_F(AutosaveManagerTest, NextStartOffersOnceAndRestoresPathAndModifiedFlag)
{
    {
        NoteApp crashed;
        crashed.doc->SetPathName(QStringLiteral("/somewhere/trip.note"), false);
        crashed.doc->text = QStringLiteral("restored text");
        crashed.doc->SetModifiedFlag();
        AutosaveManager manager(&crashed.app, m_dir.path());
        ASSERT_TRUE(manager.Start());
        manager.SaveNow();
        manager.WaitForWrites();
        // No Shutdown: the run ends as a crash ends it.
    }
    // The copy outlives the manager that was dropped.
    ASSERT_TRUE(QFileInfo::exists(Copy()));

    NoteApp next;
    AutosaveManager manager(&next.app, m_dir.path());
    ASSERT_TRUE(manager.Start());
    MessageRecorder messages;
    messages.answers = {IDYES};
    // Answering yes restores the text, the path and the modified flag, so the document still asks
    // to be saved.
    EXPECT_TRUE(manager.OfferRecovery());
    EXPECT_EQ(messages.Texts(), QStringList{kPrompt});
    EXPECT_EQ(next.doc->text, QStringLiteral("restored text"));
    EXPECT_EQ(next.doc->GetPathName(), QStringLiteral("/somewhere/trip.note"));
    EXPECT_TRUE(next.doc->IsModified());
    EXPECT_TRUE(Files().isEmpty()) << "copies go after the answer";

    // A second call neither asks nor restores.
    EXPECT_FALSE(manager.OfferRecovery());
    EXPECT_EQ(messages.messages.size(), 1u) << "offered once";
}

TEST_F(AutosaveManagerTest, AnswerNoRemovesTheCopiesAndUntitledStaysUntitled)
{
    {
        NoteApp crashed;
        crashed.doc->text = QStringLiteral("x");
        crashed.doc->SetModifiedFlag();
        AutosaveManager manager(&crashed.app, m_dir.path());
        ASSERT_TRUE(manager.Start());
        manager.SaveNow();
        manager.WaitForWrites();
    }
    // Twice: "No" first, then (with a new copy) "Yes" on an untitled document.
    {
        NoteApp next;
        AutosaveManager manager(&next.app, m_dir.path());
        ASSERT_TRUE(manager.Start());
        MessageRecorder messages;
        messages.answers = {IDNO};
        // Answering no gives false and leaves the new document blank and unmodified.
        EXPECT_FALSE(manager.OfferRecovery());
        EXPECT_TRUE(next.doc->text.isEmpty());
        EXPECT_FALSE(next.doc->IsModified());
        EXPECT_TRUE(Files().isEmpty());

        // A copy of an untitled document is then written, and the scope ends without Shutdown, as
        // a second crash.
        next.doc->text = QStringLiteral("y");
        next.doc->SetModifiedFlag();
        manager.SaveNow();
        manager.WaitForWrites();
    }
    NoteApp last;
    AutosaveManager manager(&last.app, m_dir.path());
    ASSERT_TRUE(manager.Start());
    MessageRecorder messages;
    EXPECT_TRUE(manager.OfferRecovery());
    EXPECT_EQ(last.doc->text, QStringLiteral("y"));
    // Restoring the copy of an untitled document keeps it untitled: an empty path and the default
    // title.
    EXPECT_TRUE(last.doc->GetPathName().isEmpty());
    EXPECT_EQ(last.doc->GetTitle(), QStringLiteral("Untitled"));
    EXPECT_TRUE(last.doc->IsModified());
}

TEST_F(AutosaveManagerTest, DamagedCopyIsSkipped)
{
    QFile damaged(Copy());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\x05\x00", 2); // shorter than the number it starts with
    damaged.close();

    NoteApp next;
    next.doc->text = QStringLiteral("kept?");
    AutosaveManager manager(&next.app, m_dir.path());
    ASSERT_TRUE(manager.Start());
    MessageRecorder messages;
    // The result is false with exactly one message shown, and the half-read copy is still removed.
    EXPECT_FALSE(manager.OfferRecovery());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(next.doc->text.isEmpty()) << "a half-read document starts again as new";
    EXPECT_FALSE(next.doc->IsModified());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(AutosaveManagerTest, SecondRunningInstanceNeitherSavesNorOffers)
{
    NoteApp first;
    AutosaveManager running(&first.app, m_dir.path());
    ASSERT_TRUE(running.Start());
    first.doc->SetModifiedFlag();
    running.SaveNow();
    running.WaitForWrites();

    NoteApp second;
    AutosaveManager other(&second.app, m_dir.path());
    // The first manager still runs in this process, so a second Start on the same folder fails.
    EXPECT_FALSE(other.Start());
    MessageRecorder messages;
    // Without a successful Start, the second instance shows nothing and leaves the first
    // instance's copy alone.
    EXPECT_FALSE(other.OfferRecovery());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(QFileInfo::exists(Copy())) << "the running instance's copy stays";
}

TEST_F(AutosaveManagerTest, QuestionLeftOpenPastTwoIntervalsKeepsTheCopiesUntilAnswered)
{
    constexpr int kInterval = 30;
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // The bytes each document would save at the moment of the crash, for comparison with the
        // restored documents.
        QByteArray killed[2];
        {
            PairApp crashed(kInterval);
            crashed.docs[0]->SetPathName(QStringLiteral("/photos/trip.note"), false);
            crashed.docs[0]->text = QStringLiteral("collage work");
            crashed.docs[0]->number = 12;
            crashed.docs[1]->text = QStringLiteral("batch work");
            crashed.docs[1]->number = 34;
            for (int i = 0; i < 2; ++i) {
                crashed.docs[i]->SetModifiedFlag();
                killed[i] = Bytes(crashed.docs[i]);
            }
            AutosaveManager manager(&crashed.app, m_dir.path());
            ASSERT_TRUE(manager.Start());
            manager.SaveNow();
            manager.WaitForWrites();
        }
        // Two documents, each with a copy and its note, give four files.
        ASSERT_EQ(Files().size(), 4) << Files().join(' ').toStdString();

        PairApp next(kInterval);
        AutosaveManager manager(&next.app, m_dir.path());
        ASSERT_TRUE(manager.Start());
        EXPECT_FALSE(manager.IsTimerRunning()) << "no pass before the answer";
        // The question runs its own event loop, as the real box does, until a
        // timer of the same interval has fired three times.
        int asked = 0;
        QStringList filesWhileOpen;
        // filesWhileOpen is read inside the hook, while the question is still open; the files
        // checked after OfferRecovery are the ones left after the answer.
        ScopedMessageBoxHook hook([&](const QString& text, UINT) {
            ++asked;
            EXPECT_EQ(text, kPrompt);
            int ticks = 0;
            QTimer clock;
            QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
            clock.start(kInterval);
            EXPECT_TRUE(support::WaitFor([&] { return ticks >= 3; }));
            filesWhileOpen = Files();
            return answer;
        });
        // OfferRecovery returns true only for a yes.
        EXPECT_EQ(manager.OfferRecovery(), answer == IDYES);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(filesWhileOpen.size(), 4) << "nothing removed or replaced while the question is open";
        EXPECT_TRUE(Files().isEmpty()) << "the copies go after the answer";
        if (answer == IDYES) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(Bytes(next.docs[i]), killed[i]) << i;
                EXPECT_TRUE(next.docs[i]->IsModified()) << i;
            }
            EXPECT_EQ(next.docs[0]->GetPathName(), QStringLiteral("/photos/trip.note"));
            // Only the first document had a path; the second is restored untitled.
            EXPECT_TRUE(next.docs[1]->GetPathName().isEmpty());
        } else {
            for (TestDoc* doc : next.docs) {
                EXPECT_TRUE(doc->text.isEmpty());
                EXPECT_FALSE(doc->IsModified());
            }
        }
        EXPECT_TRUE(manager.IsTimerRunning()) << "autosave starts after the answer";
        manager.Shutdown();
    }
}

// Run only as the child of the test below: autosaves, says so, and waits to
// be killed.
TEST(AutosaveChild, DISABLED_WritesACopyAndWaitsToBeKilled)
{
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    // A 20 ms interval makes the first copy appear soon after Start.
    NoteApp note(20);
    note.doc->SetPathName(QStringLiteral("/photos/holiday.note"), false);
    note.doc->text = QStringLiteral("from the killed run");
    note.doc->SetModifiedFlag();
    AutosaveManager manager(&note.app, folder);
    ASSERT_TRUE(manager.Start());
    ASSERT_TRUE(support::WaitFor([&] { return QFileInfo::exists(manager.CopyPath(note.doc)); }));
    // This line tells the parent that the copy exists. It is flushed because stdout going to a
    // pipe is block-buffered.
    std::fputs("autosaved\n", stdout);
    std::fflush(stdout);
    // The parent kills this process: the clock only bounds a parent that never does.
    QTest::qWait(60 * 1000);
}

TEST_F(AutosaveManagerTest, KilledProcessLeavesACopyThatTheNextStartRestores)
{
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // This clang's ThreadSanitizer aborts in the child that QProcess clones
    // (a CHECK in its fork handling, with no other thread running); the
    // other builds run the test.
    GTEST_SKIP() << "a child process cannot start under ThreadSanitizer";
#endif
#endif
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolderVariable, m_dir.path());
    // The child runs without a display, on the offscreen platform.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    // Starts this same test binary with the disabled tests allowed, running only the child test.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=AutosaveChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    // Reads output until the marker appears, or until 20 seconds pass with nothing to read.
    while (!out.contains("autosaved") && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("autosaved")) << out.toStdString();
    child.kill(); // SIGKILL: no Exit, no clean-up of any kind
    ASSERT_TRUE(child.waitForFinished());

    NoteApp next;
    AutosaveManager manager(&next.app, m_dir.path());
    ASSERT_TRUE(manager.Start()) << "the dead run's lock is taken over";
    MessageRecorder messages;
    // The copy left by the killed process restores the text, the path and the modified flag.
    EXPECT_TRUE(manager.OfferRecovery());
    EXPECT_EQ(next.doc->text, QStringLiteral("from the killed run"));
    EXPECT_EQ(next.doc->GetPathName(), QStringLiteral("/photos/holiday.note"));
    EXPECT_TRUE(next.doc->IsModified());
}

} // namespace
