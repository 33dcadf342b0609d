/*
 * Checks BrowseForFolder by answering its modal folder dialog from a polling timer. Each answer
 * first reads what the dialog shows, then picks a folder or cancels. A chosen folder is returned
 * and becomes the start folder of later dialogs, and a cancel gives an empty path.
 */
#include "common/BrowseForFolder.h"

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "framework/DialogStartFolder.h"

namespace {

// Runs `answer` on the folder dialog once it is shown modally.
void AnswerDialog(std::function<void(QFileDialog*)> answer)
{
    // The dialog runs its own modal loop inside BrowseForFolder, so a timer polls for it every 20
    // ms and stops at the first hit, which makes the answer run only once.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

bool ShowsPrompt(QFileDialog* dialog)
{
    // The window title and a visible label must both carry this exact text.
    const QString prompt = "Please select an output directory for ";
    if (dialog->windowTitle() != prompt)
        return false;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == prompt && label->isVisible())
            return true;
    return false;
}

TEST(BrowseForFolderTest, ReturnsChosenFolder)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Forgetting the remembered folder first makes `start` the place every folder-less dialog
    // opens, and forgetting it again at the end keeps the choice out of later tests.
    ForgetDialogFolder();
    const QString start = DialogStartFolder();
    bool prompt = false;
    bool foldersOnly = false;
    QString opened;
    AnswerDialog([&](QFileDialog* dialog) {
        prompt = ShowsPrompt(dialog);
        opened = dialog->directory().absolutePath();
        foldersOnly =
            dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
        dialog->setDirectory(folder);
        static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the choice
    });
    EXPECT_EQ(BrowseForFolder(nullptr), folder);
    EXPECT_TRUE(prompt);
    EXPECT_TRUE(foldersOnly);
    // It opens where every dialog given no folder opens, and moves that place.
    EXPECT_EQ(opened, start);
    EXPECT_EQ(DialogStartFolder(), folder);
    ForgetDialogFolder();
}

TEST(BrowseForFolderTest, CancelGivesEmptyPath)
{
    AnswerDialog([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(BrowseForFolder(nullptr), QString());
}

} // namespace
