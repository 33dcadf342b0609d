// Damaged batch settings files (the tests' own set: values no dialog gives,
// patched into a new document's file, and random bytes) opened as File Open
// opens them, through the batch document's template, each followed by one
// paint of the overlays the file shows into a window, as the preview draws
// them. Prints per file the time the window waits (open and paint), the time
// until the text overlays' pictures have come from their worker, and the
// peak resident memory over what the process held before (pictures
// included), against 1 s and 200 MB, with the machine's load.
//
//   DamagedFileBench [--rounds N]   (the time is the median of N opens, 3 by default)
//   DamagedFileBench --write I PATH (writes file I of the set, for an open in the program)
//
// Each file is opened in a process of its own (this program again, with
// --file I), so that no file's figures carry what an earlier one left; the
// peak is reset before each open through /proc/self/clear_refs.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <Magick++.h>

#include "batch/CTolvaneDoc.h"
#include "batch/overlays/IObject.h"
#include "batch/overlays/TextObject.h"
#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"
#include "support/DamagedBatchFiles.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTargetSeconds = 1.0;
constexpr long kTargetKb = 200 * 1024;

using benchphotos::StatusKb;

// Sets the peak back to what the process holds now; false when the kernel
// does not allow it.
bool ResetPeak()
{
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

QByteArray NewFile(CTolvaneDoc& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    doc.Serialize(ar);
    return buffer.data();
}

// A window that draws the overlays the document shows, as the preview does.
class OverlayWindow : public QWidget
{
public:
    explicit OverlayWindow(CTolvaneDoc& doc) : m_doc(doc) { resize(1024, 768); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const auto& object : m_doc.m_objects) {
            if (object->m_bEnabled)
                object->Draw(&painter);
        }
    }

private:
    CTolvaneDoc& m_doc;
};

// Opens the file and paints what it shows; true when it opened.
bool OpenAndPaint(CSingleDocTemplate& docTemplate, OverlayWindow& window, const QString& path)
{
    const bool opened = docTemplate.OpenDocumentFile(path) != nullptr;
    window.repaint();
    return opened;
}

// Runs events until every text overlay's pictures have come.
void WaitForPictures(CTolvaneDoc& doc)
{
    auto pending = [&] {
        for (const auto& object : doc.m_objects) {
            const auto* text = dynamic_cast<const TextObject*>(object.get());
            if (text && text->m_bEnabled && text->PicturesPending())
                return true;
        }
        return false;
    };
    while (pending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// One file in this process: prints "opened median-seconds pictures-seconds
// peak-kB growth-kB".
int OpenOne(const support::DamagedFile& f, int rounds)
{
    // Refused files end in the framework's message box: answered at once.
    ScopedMessageBoxHook answer([](const QString&, UINT) { return IDOK; });
    CSingleDocTemplate docTemplate(
        129, "Tolvane\n\nTolvane\nTolvane Files (*.tqx)\n.tqx\nTolvane.Document\nTolvane.Document",
        [] { return std::make_unique<CTolvaneDoc>(); });
    auto* doc = static_cast<CTolvaneDoc*>(docTemplate.OpenDocumentFile(QString()));
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.tqx");
    QFile out(path);
    if (!doc || !out.open(QIODevice::WriteOnly) || out.write(f.bytes) != f.bytes.size())
        return 1;
    out.close();
    OverlayWindow window(*doc);
    window.show();
    std::vector<double> times;
    std::vector<double> settled;
    long peak = -1, growth = -1;
    bool opened = false;
    for (int r = 0; r < rounds; ++r) {
        docTemplate.OpenDocumentFile(QString()); // from a new document each time
        const long before = StatusKb("VmRSS:");
        const bool reset = ResetPeak();
        const auto start = Clock::now();
        opened = OpenAndPaint(docTemplate, window, path);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        WaitForPictures(*doc);
        settled.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (reset) {
            const long hwm = StatusKb("VmHWM:");
            peak = std::max(peak, hwm);
            growth = std::max(growth, hwm - before);
        }
    }
    std::printf("%d %.6f %.6f %ld %ld\n", opened ? 1 : 0, benchphotos::Median(times),
                benchphotos::Median(settled), peak, growth);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    ImageLibraryLimits::Apply();
    int rounds = 3;
    int only = -1;
    int write = -1;
    QString writePath;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--file")
            only = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--write" && i + 2 < argc) {
            write = std::atoi(argv[++i]);
            writePath = QString::fromLocal8Bit(argv[++i]);
        }
    }

    std::vector<support::DamagedFile> files;
    {
        CTolvaneDoc fresh;
        fresh.OnNewDocument();
        files = support::DamagedBatchFiles(NewFile(fresh));
    }
    if (only >= 0)
        return only < int(files.size()) ? OpenOne(files[size_t(only)], rounds) : 1;
    if (write >= 0) {
        QFile out(writePath);
        if (write >= int(files.size()) || !out.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray& bytes = files[size_t(write)].bytes;
        std::printf("%s: %s\n", qUtf8Printable(writePath), files[size_t(write)].name.c_str());
        return out.write(bytes) == bytes.size() ? 0 : 1;
    }

    std::printf("load before: %s\n", benchphotos::LoadAverage().c_str());
    std::printf("%-52s %6s %10s %10s %10s %10s  %s\n", "file", "opened", "median s", "pictures s", "peak MB",
                "growth MB", "target 1 s / 200 MB");
    int missed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--file"), QString::number(i), QStringLiteral("--rounds"),
                     QString::number(rounds)});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 5) {
            std::printf("%-52s did not finish (exit %d)\n", files[i].name.c_str(), child.exitCode());
            ++missed;
            continue;
        }
        const bool opened = figures[0] == "1";
        const double median = figures[1].toDouble();
        const double pictures = figures[2].toDouble();
        const long peak = figures[3].toLong();
        const long growth = figures[4].toLong();
        const bool pass = median < kTargetSeconds && growth >= 0 && growth <= kTargetKb;
        missed += pass ? 0 : 1;
        std::printf("%-52s %6s %10.3f %10.3f %10.1f %10.1f  %s\n", files[i].name.c_str(),
                    opened ? "yes" : "no", median, pictures, peak / 1024.0, growth / 1024.0,
                    pass ? "PASS" : "MISS");
        std::fflush(stdout);
    }
    std::printf("load after:  %s\n", benchphotos::LoadAverage().c_str());
    std::printf("%d of %zu files missed a target\n", missed, files.size());
    return 0;
}
