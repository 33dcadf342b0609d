#include "framework/DialogStartFolder.h"

#include <functional>
#include <optional>
#include <ostream>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "framework/FileDialog.h"

namespace {

// A home folder of the test's own (with or without its Pictures folder), and
// no choice made yet in this run.
class StartFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Home("config").toLocal8Bit());
        for (const char* folder : {"Pictures", "work", "docs"})
            ASSERT_TRUE(QDir().mkpath(Home(folder)));
        ForgetDialogFolder();
    }
    void TearDown() override
    {
        ForgetDialogFolder();
        qputenv("HOME", m_oldHome);
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    QString Home(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_home.path() : QDir(m_home.path()).filePath(relative);
    }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

struct StartCase
{
    const char* name;
    bool pictures;      // the Pictures folder exists
    const char* chosen; // folder of an earlier choice, relative to home ("" none)
    bool chosenGone;    // that folder was removed since
    const char* given;  // the request's file name ("~/" means under home)
    const char* folder; // where the dialog opens, relative to home ("" home itself)
    const char* file;   // the name it offers ("" none)
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileDialogStart : public StartFolder, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(FileDialogStart, OpensWhereExpected)
{
    const StartCase& c = GetParam();
    if (!c.pictures) {
        ASSERT_TRUE(QDir(Home("Pictures")).removeRecursively());
    }
    if (*c.chosen) {
        RememberDialogFolder(Home(c.chosen));
        if (c.chosenGone) {
            ASSERT_TRUE(QDir(Home(c.chosen)).removeRecursively());
        }
    }
    FileDialogRequest request;
    request.open = false;
    QString given = QString::fromUtf8(c.given);
    if (given.startsWith(QStringLiteral("~/")))
        given = Home(given.mid(2));
    request.fileName = given;

    QFileDialog dialog;
    SetUpFileDialog(dialog, request);
    EXPECT_EQ(dialog.directory().absolutePath(), *c.folder ? Home(c.folder) : Home());
    if (*c.file) {
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(dialog.selectedFiles().front()).fileName(), QString::fromUtf8(c.file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogStart,
    ::testing::Values(
        StartCase{"NothingChosenYet", true, "", false, "", "Pictures", ""},
        StartCase{"NoPicturesFolder", false, "", false, "", "", ""},
        StartCase{"AfterAChoice", true, "work", false, "", "work", ""},
        StartCase{"ChosenFolderRemoved", true, "work", true, "", "Pictures", ""},
        StartCase{"BareNameInPictures", true, "", false, "Untitled.pic", "Pictures", "Untitled.pic"},
        StartCase{"BareNameAfterAChoice", true, "work", false, "Untitled.pic", "work", "Untitled.pic"},
        StartCase{"GivenPathKept", true, "work", false, "~/docs/a.pic", "docs", "a.pic"},
        StartCase{"GivenFolderKept", true, "", false, "~/docs", "docs", ""}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Answers the next modal file dialog: `choose` picks in it, then it is accepted.
void Answer(std::function<void(QFileDialog*)> choose)
{
    QTimer::singleShot(0, [choose] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        choose(dialog);
    });
}

TEST_F(StartFolder, ChoicesInEitherDialogMoveTheStartFolder)
{
    // A file saved in "work": the next dialog, of either kind, opens there.
    FileDialogRequest save;
    save.open = false;
    Answer([this](QFileDialog* dialog) {
        EXPECT_EQ(dialog->directory().absolutePath(), Home("Pictures"));
        dialog->selectFile(Home("work/out.pic"));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(RunFileDialog(save).has_value());
    QFileDialog folderDialog;
    SetUpFolderDialog(folderDialog, {});
    EXPECT_EQ(folderDialog.directory().absolutePath(), Home("work"));

    // A folder chosen: file dialogs follow it.
    Answer([this](QFileDialog* dialog) {
        EXPECT_EQ(dialog->directory().absolutePath(), Home("work"));
        dialog->setDirectory(Home("docs"));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(RunFolderDialog({}), std::optional<QString>(Home("docs")));
    QFileDialog fileDialog;
    SetUpFileDialog(fileDialog, save);
    EXPECT_EQ(fileDialog.directory().absolutePath(), Home("docs"));

    // Cancelling chooses nothing.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(RunFolderDialog({}).has_value());
    EXPECT_EQ(DialogStartFolder(), Home("docs"));
}

} // namespace
