// Exit in the started program: each modified document is asked about once,
// and an Exit during a conversion ends the program without waiting for the
// files in progress, which are abandoned.

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "app/CZarnovaApp.h"
#include "app/ModeTabBar.h"
#include "batch/CDlgSaveFormat.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ControlView.h"
#include "batch/ConversionThread.h"
#include "batch/FilterPage.h"
#include "collage/CZarnovaDoc.h"
#include "common/FrameMode.h"
#include "framework/AfxMessageBox.h"
#include "framework/CDocTemplate.h"
#include "framework/CDocument.h"
#include "framework/ImageLibraryStop.h"
#include "framework/PlatformIds.h"
#include "framework/SessionHandler.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"
#include "framework/support/FrameworkTestSupport.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Wait.h"

using namespace support;

namespace {

constexpr UINT kConvertAllButton = 21001;

// Runs the application's event loop; a watchdog ends it with 1 if the
// program does not end it (with 0) by itself.
int RunEventLoop(const std::function<void()>& start, int watchdogMs = 5000)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(watchdogMs);
    QTimer::singleShot(0, start);
    const int code = QApplication::exec();
    watchdog.stop();
    return code;
}

// Answers the conversion's save-format dialog (OK) and folder prompt.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(QString folder) : m_folder(std::move(folder))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(5);
    }

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* format = qobject_cast<CDlgSaveFormat*>(modal)) {
            format->accept();
        } else if (auto* folder = qobject_cast<QFileDialog*>(modal)) {
            folder->setDirectory(m_folder);
            folder->selectFile(m_folder);
            static_cast<QDialog*>(folder)->accept(); // as its Choose button
        }
    }

    QString m_folder;
    QTimer m_timer;
};

class ExitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo")).clear();
        ASSERT_TRUE(theApp.InitInstance());
        frame = qobject_cast<CMainFrame*>(theApp.m_pMainWnd.data());
        ASSERT_NE(frame, nullptr);
        form = qobject_cast<ControlView*>(GetDescendantWindow(frame, IDC_BATCH_CONTROL_VIEW));
        ASSERT_NE(form, nullptr);
        batchDoc = form->GetDocument();
        ASSERT_NE(batchDoc, nullptr);
        for (const auto& t : theApp.GetTemplates()) {
            for (CDocument* doc : t->GetDocuments()) {
                if (auto* collage = dynamic_cast<CZarnovaDoc*>(doc))
                    collageDoc = collage;
            }
        }
        ASSERT_NE(collageDoc, nullptr);
        frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        theApp.ExitInstance();
        theApp.DestroyWindows();
        ConversionThread::SetFileHookForTesting(nullptr);
    }

    // A user's change on the "Filter" page: "Sepia" ticked.
    void TickSepia() { form->GetFilterPage()->SepiaCheck()->click(); }

    CMainFrame* frame = nullptr;
    ControlView* form = nullptr;
    CTolvaneDoc* batchDoc = nullptr;
    CZarnovaDoc* collageDoc = nullptr;
    QStringList prompts;
    int answer = IDNO;
    ScopedMessageBoxHook hook{[this](const QString& text, UINT) {
        prompts << text;
        return answer;
    }};
};

} // namespace

TEST_F(ExitTest, EachModifiedDocumentIsAskedOnceAndNoQuitsWithoutSaving)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath("kept.tqx");
    TickSepia();
    ASSERT_TRUE(batchDoc->DoSave(settings));
    const QByteArray stored = [&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(stored.isEmpty());
    TickSepia(); // modified again, with a file
    collageDoc->SetModifiedFlag(true);

    EXPECT_EQ(RunEventLoop([] { theApp.OnCommand(ID_APP_EXIT); }), 0) << "the program did not end";
    EXPECT_EQ(prompts.join(" / ").toStdString(), "Save changes to kept.tqx? / Save changes to Untitled?");
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored); // not saved
}

TEST_F(ExitTest, CancelAtTheFirstPromptKeepsTheProgram)
{
    TickSepia();
    collageDoc->SetModifiedFlag(true);
    answer = IDCANCEL;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(prompts, QStringList{"Save changes to Untitled?"});
    EXPECT_TRUE(batchDoc->IsModified());
    EXPECT_TRUE(collageDoc->IsModified());
    batchDoc->SetModifiedFlag(false);
    collageDoc->SetModifiedFlag(false);
}

// The quit Qt makes of the session manager's last word: a quit event sent
// to the application while its windows are open.
void SessionQuit()
{
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
}

// A session manager that refuses interaction: the commit asks nothing, the
// quit that follows asks nothing, and the next start offers the work back.
TEST_F(ExitTest, SessionEndWithoutInteractionAsksNothingAndLosesNothing)
{
    TickSepia();
    TickSepia(); // modified, sepia off again
    collageDoc->SetModifiedFlag(true);
    fwtest::SessionManagerStandIn manager;
    EXPECT_EQ(RunEventLoop([&] {
                  theApp.m_session->CommitData(manager);
                  TickSepia(); // changed between the commit and the quit
                  SessionQuit();
              }),
              0)
        << "the program did not end";
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(" / ").toStdString();
    EXPECT_FALSE(manager.cancelled);
    EXPECT_FALSE(frame->isVisible());
    theApp.ExitInstance();
    theApp.DestroyWindows();

    // The next start (not by the session) offers the copies; the batch
    // settings come back as they were at the quit, not at the commit.
    answer = IDYES;
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(prompts, QStringList{"DRAVIK Photo did not close properly. Restore the unsaved collage and "
                                   "batch settings?"});
    auto* next = qobject_cast<ControlView*>(GetDescendantWindow(theApp.m_pMainWnd, IDC_BATCH_CONTROL_VIEW));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->GetDocument()->IsModified());
    EXPECT_TRUE(next->GetFilterPage()->SepiaCheck()->isChecked());
    next->GetDocument()->SetModifiedFlag(false);
    for (const auto& t : theApp.GetTemplates())
        for (CDocument* doc : t->GetDocuments())
            doc->SetModifiedFlag(false);
}

// A session manager that lets the program ask: the usual prompts, once, in
// the commit; the quit asks nothing more. Cancel there keeps the program
// and its prompts.
TEST_F(ExitTest, SessionEndWithInteractionAsksOnceInTheCommit)
{
    TickSepia();
    collageDoc->SetModifiedFlag(true);
    {
        fwtest::SessionManagerStandIn manager;
        manager.interaction = true;
        answer = IDCANCEL;
        theApp.m_session->CommitData(manager);
        EXPECT_EQ(prompts, QStringList{"Save changes to Untitled?"});
        EXPECT_TRUE(manager.released);
        EXPECT_TRUE(manager.cancelled);
        EXPECT_TRUE(frame->isVisible());
    }
    prompts.clear();
    fwtest::SessionManagerStandIn manager;
    manager.interaction = true;
    answer = IDNO;
    EXPECT_EQ(RunEventLoop([&] {
                  theApp.m_session->CommitData(manager);
                  SessionQuit();
              }),
              0)
        << "the program did not end";
    EXPECT_EQ(prompts.join(" / ").toStdString(), "Save changes to Untitled? / Save changes to Untitled?");
    EXPECT_TRUE(manager.released);
    EXPECT_FALSE(manager.cancelled);
    EXPECT_FALSE(frame->isVisible());
}

// Exit while a file thread is held inside its file: one prompt, the event
// loop ends although the file is not done, and the file is then abandoned
// (nothing of it is written, no temporary file stays).
TEST_F(ExitTest, ExitDuringAConversionEndsAtOnceAndAbandonsTheFileInProgress)
{
    QTemporaryDir in;
    QTemporaryDir out;
    ASSERT_TRUE(in.isValid() && out.isValid());
    QStringList list;
    for (int i = 0; i < 3; ++i) {
        list << in.filePath(QString("p%1.png").arg(i));
        ASSERT_TRUE(WritePicture(PhotoLike(600, 400), list.last()));
    }
    batchDoc->m_batchList = list;
    std::latch reached(1);
    std::atomic<bool> releasedByStop{false};
    ConversionThread::SetFileHookForTesting([&](int index) {
        if (index != 0)
            return;
        reached.count_down();
        // Held until the stop is raised (or a long safety bound).
        QElapsedTimer timer;
        timer.start();
        while (!ImageLibraryStop::Requested() && timer.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        releasedByStop = ImageLibraryStop::Requested();
    });
    {
        DialogAnswerer answerer(out.path());
        qobject_cast<QPushButton*>(GetDescendantWindow(form, kConvertAllButton))->click();
    }
    ASSERT_TRUE(form->IsConverting());
    ASSERT_TRUE(support::WaitFor([&] { return reached.try_wait(); }));
    TickSepia();

    EXPECT_EQ(RunEventLoop([] { theApp.OnCommand(ID_APP_EXIT); }), 0) << "the program did not end";
    EXPECT_EQ(prompts.join(" / ").toStdString(), "Save changes to Untitled?");
    EXPECT_FALSE(form->IsConverting());
    theApp.ExitInstance();
    theApp.DestroyWindows(); // joins the run's threads
    EXPECT_TRUE(releasedByStop);
    const QStringList written = FolderEntries(out.path());
    EXPECT_FALSE(written.contains("p0.jpg"));
    for (const QString& name : written) // whole files of the others only
        EXPECT_EQ(ReadBack(out.filePath(name)).columns(), 600u) << name.toStdString();
}
