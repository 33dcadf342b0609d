// Installs the program's component into temporary folders and checks what a
// desktop would find there: the files, the launcher, the file types, the icons.
#include <set>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Build-time macros give the configured prefix and the bin and data folders; the folders may be
// relative to the prefix.
const QString kPrefix = QStringLiteral(DRAVIK_INSTALL_PREFIX);
const QString kBinDir = QStringLiteral(DRAVIK_INSTALL_BINDIR);
const QString kDataDir = QStringLiteral(DRAVIK_INSTALL_DATADIR);

QString Under(const QString& root, const QString& path)
{
    // Joins and normalises even an absolute path; for example, Under("/tmp/s", "/usr/share") gives
    // /tmp/s/usr/share, which is how a file's place under DESTDIR is formed.
    return QDir::cleanPath(root + QLatin1Char('/') + path);
}

// A folder below the prefix, as GNUInstallDirs names it (relative or absolute).
QString Full(const QString& prefix, const QString& dir)
{
    // For example, Full("/usr", "share") is /usr/share, while an absolute data folder is taken as
    // it is.
    return QDir::isAbsolutePath(dir) ? dir : Under(prefix, dir);
}

struct ProgramRun
{
    // Stays -1 when the program did not finish normally, so a check for code 0 fails and output
    // tells why.
    int code = -1;
    QString output;
};

ProgramRun RunProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Merged channels put error messages into output, which the failure messages print.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ProgramRun run;
    // Waits up to 120000 ms, two minutes. A timeout or crash kills the process and returns the
    // error text instead of an exit code.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.output = program + QStringLiteral(" did not finish: ") + process.errorString();
        process.kill();
        return run;
    }
    run.code = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// "cmake --install" of the program's component; extra arguments and DESTDIR as given.
ProgramRun Install(const QStringList& extra, const QString& destDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited DESTDIR is removed first, so only the folder given here applies, or none when
    // it is empty.
    env.remove(QStringLiteral("DESTDIR"));
    if (!destDir.isEmpty())
        env.insert(QStringLiteral("DESTDIR"), destDir);
    // Installs only the program's component from the build folder, with extra arguments such as
    // --prefix appended.
    QStringList args = {QStringLiteral("--install"), QStringLiteral(DRAVIK_BINARY_DIR),
                        QStringLiteral("--component"), QStringLiteral(DRAVIK_INSTALL_COMPONENT)};
    args << extra;
    return RunProgram(QStringLiteral(DRAVIK_CMAKE_COMMAND), args, env);
}

std::set<QString> FilesUnder(const QString& root)
{
    std::set<QString> files;
    // Recurses into subfolders and includes hidden and system files, so any stray file in the
    // install is seen.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

// The [Desktop Entry] group of a launcher as key -> value.
QMap<QString, QString> ReadLauncher(const QString& path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    // A missing or unreadable launcher gives an empty map, so every key check then fails instead
    // of the test crashing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any group header switches reading on or off, so keys from groups other than the
            // desktop entry are not mixed in.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips blank lines and lines with nothing before the '='; a repeated key keeps its
        // last value.
        if (inEntry && eq > 0)
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

// One install under a temporary DESTDIR, shared by the tests that read it.
class StagedInstall : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Created once per suite and held by pointer, so it lives from the first test to the last
        // and is removed with its contents at teardown.
        s_dest = new QTemporaryDir;
        ASSERT_TRUE(s_dest->isValid());
        const ProgramRun run = Install({}, s_dest->path());
        // A failed install stops the setup here, with the install's output in the message.
        ASSERT_EQ(run.code, 0) << run.output.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dest;
        s_dest = nullptr;
    }

protected:
    static QString Staged() { return s_dest->path(); }
    // The data folder as staged: the full data path below the DESTDIR root.
    static QString Data() { return Under(Staged(), Full(kPrefix, kDataDir)); }

private:
    static QTemporaryDir* s_dest;
};

QTemporaryDir* StagedInstall::s_dest = nullptr;

TEST_F(StagedInstall, HoldsEveryFileUnderThePrefix)
{
    std::set<QString> expected;
    const QString bin = Full(kPrefix, kBinDir);
    const QString share = Full(kPrefix, kDataDir);
    // Expected entries are absolute install paths; the staged tree holds them below its root.
    expected.insert(Under(bin, QStringLiteral("dravik-photo")));
    for (const QString& folder : {QStringLiteral("frame"), QStringLiteral("background")}) {
        // Every file of the sample frame and background folders in the source tree must appear at
        // the same relative path under the program's data folder.
        const QString source = Under(QStringLiteral(DRAVIK_SOURCE_DIR), QStringLiteral("data/") + folder);
        for (const QString& file : FilesUnder(source))
            expected.insert(Under(share, QStringLiteral("dravik-photo/") + folder + QLatin1Char('/') + file));
    }
    expected.insert(Under(share, QStringLiteral("applications/dravik-photo.desktop")));
    expected.insert(Under(share, QStringLiteral("icons/hicolor/scalable/apps/dravik-photo.svg")));
    // The configured sizes are comma-separated, and each gives one PNG in a folder named size x
    // size; for example, 48 gives 48x48.
    for (const QString& size : QStringLiteral(DRAVIK_ICON_SIZES).split(QLatin1Char(',')))
        expected.insert(Under(share, QStringLiteral("icons/hicolor/%1x%1/apps/dravik-photo.png").arg(size)));
    expected.insert(Under(share, QStringLiteral("mime/packages/dravik-photo.xml")));
    // Without samples the set would hold only the fixed files, so this check stops an empty source
    // folder from letting the comparison pass trivially.
    ASSERT_GT(expected.size(), 8u) << "no sample frames or backgrounds found";

    std::set<QString> staged;
    for (const QString& file : FilesUnder(Staged()))
        staged.insert(QLatin1Char('/') + file);
    // Equality means no expected file is missing and no extra file was installed.
    EXPECT_EQ(staged, expected);

    const QFileInfo program(Under(Staged(), Under(bin, QStringLiteral("dravik-photo"))));
    EXPECT_TRUE(program.isExecutable());
    EXPECT_GT(program.size(), 0);
}

TEST_F(StagedInstall, LauncherValidatesAndStartsInTheDataFolder)
{
    const QString launcher = Data() + QStringLiteral("/applications/dravik-photo.desktop");
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate missing: scripts/setup-deps.sh installs it";
    const ProgramRun run = RunProgram(validator, {launcher});
    EXPECT_EQ(run.code, 0) << run.output.toStdString();
    // The output is also searched for any mention of an error, whatever the exit code.
    EXPECT_FALSE(run.output.contains(QStringLiteral("error"), Qt::CaseInsensitive))
        << run.output.toStdString();

    const QMap<QString, QString> keys = ReadLauncher(launcher);
    // Frames and backgrounds are looked up under the working folder.
    const QString path = Under(Full(kPrefix, kDataDir), QStringLiteral("dravik-photo"));
    // Path must name the final data folder without the staging root.
    EXPECT_EQ(keys.value(QStringLiteral("Path")), path);
    EXPECT_TRUE(QFileInfo(Under(Staged(), path + QStringLiteral("/frame"))).isDir());
    EXPECT_TRUE(QFileInfo(Under(Staged(), path + QStringLiteral("/background"))).isDir());

    // The program it starts and the icon it shows are the installed ones; a
    // file is never handed over (the program would not open it).
    const QString exec = keys.value(QStringLiteral("Exec"));
    // With no % field code in Exec, the desktop never appends a file or URL to the command.
    EXPECT_FALSE(exec.contains(QLatin1Char('%'))) << exec.toStdString();
    // Exec is resolved against the staged bin folder and must name an executable there.
    EXPECT_TRUE(QFileInfo(Under(Staged(), Under(Full(kPrefix, kBinDir), exec))).isExecutable())
        << exec.toStdString();
    // Without a MimeType key the launcher claims no file types as their opener.
    EXPECT_FALSE(keys.contains(QStringLiteral("MimeType")));
    const QString icon = keys.value(QStringLiteral("Icon"));
    EXPECT_TRUE(QFileInfo::exists(Data() + QStringLiteral("/icons/hicolor/scalable/apps/") + icon +
                                  QStringLiteral(".svg")))
        << icon.toStdString();
}

TEST_F(StagedInstall, DesktopRecognisesBothFileTypes)
{
    const QString mimeDir = Data() + QStringLiteral("/mime");
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    ASSERT_FALSE(updater.isEmpty()) << "update-mime-database missing: scripts/setup-deps.sh installs it";
    // Builds the MIME cache in the staged mime folder, which the probe then reads.
    const ProgramRun update = RunProgram(updater, {mimeDir});
    ASSERT_EQ(update.code, 0) << update.output.toStdString();

    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QStringList names = {QStringLiteral("a.pic"), QStringLiteral("b.tqx"), QStringLiteral("c.pict")};
    QStringList paths;
    for (const QString& name : names) {
        QFile file(Under(files.path(), name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // All three files get the same bytes, so their types can differ only by name.
        file.write("\x01\x02\x03\x04 some bytes");
        paths << file.fileName();
    }
    // A fresh process: the MIME database is read once per process. The
    // system's types come after ours, as on an installed desktop.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Staged data comes first in the search path, then the system's. The user data folder points
    // at a path that does not exist, so none of the user's own types interfere.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), Data() + QStringLiteral(":/usr/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Under(files.path(), QStringLiteral("no-user-data")));
    const ProgramRun probe = RunProgram(QStringLiteral(DRAVIK_MIME_PROBE), paths, env);
    ASSERT_EQ(probe.code, 0) << probe.output.toStdString();
    const QStringList lines = probe.output.trimmed().split(QLatin1Char('\n'));
    // The probe prints one line per path, in the order the paths were given.
    ASSERT_EQ(lines.size(), 3) << probe.output.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("application/x-dravik-collage dravik-photo"));
    EXPECT_EQ(lines[1], QStringLiteral("application/x-dravik-batch dravik-photo"));
    // The third name must not be taken as one of the program's types.
    EXPECT_FALSE(lines[2].startsWith(QStringLiteral("application/x-dravik"))) << lines[2].toStdString();
}

TEST_F(StagedInstall, IconsAreDrawnAtTheirSizes)
{
    for (const QString& text : QStringLiteral(DRAVIK_ICON_SIZES).split(QLatin1Char(','))) {
        SCOPED_TRACE(text.toStdString());
        // Sizes come from the macro as text, and each PNG must be square at that size.
        const int size = text.toInt();
        const QImage icon(Data() + QStringLiteral("/icons/hicolor/%1x%1/apps/dravik-photo.png").arg(size));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        // Drawn, not blank: rounded transparent corners around an opaque tile.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        // The centre and a point one sixteenth of the way down from the top edge must be opaque,
        // for example pixel (16, 2) at size 32; the top-left corner must be fully transparent.
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 16)), 255);
    }
}

// A prefix given to the install itself, not the configured one: the launcher
// still names the folder the data went to.
TEST(InstallPrefix, LauncherFollowsThePrefixGivenToTheInstall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the folder name carries a path with a space through the install and the
    // launcher.
    const QString prefix = Under(dir.path(), QStringLiteral("my prefix"));
    // No DESTDIR: the files go straight under the given prefix.
    const ProgramRun run = Install({QStringLiteral("--prefix"), prefix}, QString());
    ASSERT_EQ(run.code, 0) << run.output.toStdString();
    const QString data = Under(Full(prefix, kDataDir), QStringLiteral("dravik-photo"));
    EXPECT_EQ(ReadLauncher(Under(Full(prefix, kDataDir), QStringLiteral("applications/dravik-photo.desktop")))
                  .value(QStringLiteral("Path")),
              data);
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/frame")).isDir());
    // The program started from any other folder finds the same one from its own.
    const QString bin = Full(prefix, kBinDir);
    // The relative path the program uses to find its data, joined to the bin folder and cleaned,
    // must land on the same data folder the launcher names.
    EXPECT_EQ(QDir::cleanPath(bin + QLatin1Char('/') + QStringLiteral(DRAVIK_DATA_FROM_PROGRAM)), data);
}

} // namespace
