/*
 * Starts the whole application, switches it to batch mode, and drives the batch control form as a
 * user would. Widgets are found by their window ids. A file-dialog hook answers the prompt with a
 * generated photo, and the test waits for the view's background build before it reads the preview.
 * It ends by ticking a filter check box and clearing the modified flag before the application
 * shuts down.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "app/CZarnovaApp.h"
#include "app/ModeTabBar.h"
#include "batch/BBatchListPane.h"
#include "batch/BControlPane.h"
#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "batch/ControlView.h"
#include "batch/FilterPage.h"
#include "common/FrameMode.h"
#include "framework/FileDialog.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"
#include "support/Pixels.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

// The batch mode in the started program: a photo added through the control
// form reaches the batch list and the preview; a page change marks the
// batch document.
TEST(BatchMode, AddedPhotoIsListedAndPreviewed)
{
    // Cleared before InitInstance, so that no stored settings from an earlier run shape the frame.
    QSettings(QStringLiteral("DRAVIK Photo"), QStringLiteral("DRAVIK Photo")).clear();
    ASSERT_TRUE(theApp.InitInstance());
    auto* frame = qobject_cast<CMainFrame*>(theApp.m_pMainWnd.data());
    ASSERT_NE(frame, nullptr);
    frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
    QApplication::processEvents();

    auto* view = qobject_cast<CTolvaneView*>(GetDescendantWindow(frame, IDW_BATCH_VIEW));
    ASSERT_NE(view, nullptr);
    auto* form = qobject_cast<ControlView*>(GetDescendantWindow(frame, IDC_BATCH_CONTROL_VIEW));
    ASSERT_NE(form, nullptr);
    auto* list = qobject_cast<QListWidget*>(GetDescendantWindow(frame, IDC_BATCH_LIST));
    ASSERT_NE(list, nullptr);
    auto* doc = form->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_FALSE(doc->IsModified()); // a new document is not modified
    EXPECT_FALSE(qobject_cast<QPushButton*>(GetDescendantWindow(form, 21000))->icon().isNull());

    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png");
    support::PhotoLike(320, 240).write(photo.toStdString());
    {
        // Scoped: the hook goes at the closing brace, right after the click that opens the dialog.
        ScopedFileDialogHook pick([&](const FileDialogRequest&) { return FileDialogResult{photo, 0}; });
        qobject_cast<QPushButton*>(GetDescendantWindow(form, 21000))->click();
    }
    EXPECT_EQ(doc->m_batchList, QStringList{photo});
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "photo.png");
    // The preview is read only once the view has stopped building; WaitFor fails the test if it
    // never stops.
    ASSERT_TRUE(support::WaitFor([&] { return !view->IsBuilding(); }));
    ASSERT_TRUE(view->HasPreview());
    EXPECT_EQ(view->Preview().size(), QSize(320, 240));
    support::SaveScreenshot(*frame, "batch-mode-in-program");

    FilterPage* filters = form->GetFilterPage();
    filters->SepiaCheck()->click();
    EXPECT_TRUE(doc->FindFilter("Sepia")->m_bEnabled);
    EXPECT_TRUE(doc->IsModified());
    // Left unmodified for the ExitInstance that follows.
    doc->SetModifiedFlag(false);

    theApp.ExitInstance();
    theApp.DestroyWindows();
}
