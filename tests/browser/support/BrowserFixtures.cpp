/*
 * Writes picture files for browser tests, records the image library's progress reports per thread,
 * waits for the thumbnail loader to settle and selects folders in a folder view. Pictures come
 * from three sources: a solid image encoded by the image library, raw bytes, or a JPEG built here
 * byte by byte whose entropy data gives every coefficient a value. ProgressLog installs a
 * process-wide monitor handler when constructed and puts the previous one back when destroyed.
 * RecordProgress reads the current log through atomics and a thread-local flag, so only threads
 * that called Watch(true) add reports, and it passes every report on to the earlier handler.
 */
#include "browser/support/BrowserFixtures.h"

#include <atomic>

#include <QFileSystemModel>
#include <QTreeView>

#include <Magick++.h>

#include "browser/FolderView.h"
#include "browser/ThumbnailView.h"
#include "support/Files.h"

namespace browser_fixtures {

QString WritePicture(const QString& folder, const QString& name, int width, int height, const char* colour,
                     const char* format)
{
    // Builds a one-colour image of the given size, encodes it in `format`, and returns the written
    // path, or an empty string when the write fails.
    const Magick::Image image{Magick::Geometry(unsigned(width), unsigned(height)), Magick::Color(colour)};
    return WriteBytes(folder, name, support::Encode(image, format));
}

namespace {

// Read by the decoding threads while the test's thread puts the log in place.
std::atomic<ProgressLog*> g_log{nullptr};
// The handler that was installed before ProgressLog's, so RecordProgress can pass each report on
// to it.
std::atomic<MagickLib::MonitorHandler> g_previous{nullptr};
// Per thread, so decodes on other threads of the same process add nothing to the log.
thread_local bool t_watching = false;

unsigned int RecordProgress(const char* text, const MagickLib::magick_int64_t quantum,
                            const MagickLib::magick_uint64_t span, MagickLib::ExceptionInfo* exception)
{
    // Reads the atomic once, so the null check and the push below use the same pointer.
    ProgressLog* log = g_log;
    if (t_watching && log) {
        const std::lock_guard<std::mutex> lock(log->mutex);
        // A null text is stored as an empty string.
        log->reports.push_back({QString::fromUtf8(text ? text : ""), quantum, span});
    }
    const MagickLib::MonitorHandler previous = g_previous;
    // With no earlier handler, MagickPass is returned so the operation goes on.
    return previous ? previous(text, quantum, span, exception) : MagickPass;
}

} // namespace

ProgressLog::ProgressLog()
{
    // The log is published before the handler goes in, so the first report already finds it.
    g_log = this;
    g_previous = MagickLib::SetMonitorHandler(&RecordProgress);
}

ProgressLog::~ProgressLog()
{
    // The old handler is restored before the log is cleared, so no report arrives after the log
    // has been unset.
    MagickLib::SetMonitorHandler(g_previous);
    g_log = nullptr;
}

void ProgressLog::Watch(bool on)
{
    t_watching = on;
}

std::vector<ProgressLog::Report> ProgressLog::Reports()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Copies under the lock, so the caller can read the list while decoding threads keep appending
    // to it.
    return reports;
}

QString WriteBytes(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + '/' + name;
    // An empty QString signals that the write failed.
    return support::WriteFile(path, bytes) ? path : QString();
}

QString WriteDenseJpeg(const QString& folder, const QString& name, int width, int height)
{
    // Writes one marker segment. The length field is big-endian and counts its own two bytes, so
    // the 65-byte quantisation payload below gets length 67.
    auto segment = [](QByteArray& out, unsigned char marker, const QByteArray& payload) {
        out.append(char(0xFF)).append(char(marker));
        const int length = int(payload.size()) + 2;
        out.append(char(length >> 8)).append(char(length & 0xFF));
        out.append(payload);
    };
    auto bytes = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int v : values)
            out.append(char(v));
        return out;
    };
    QByteArray jpeg = bytes({0xFF, 0xD8});
    segment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // all quantisers 1
    // Baseline frame header: 8-bit precision, big-endian height and width, then one component with
    // id 1, sampling 1x1 and quantisation table 0.
    segment(jpeg, 0xC0,
            bytes({8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 1, 1, 0x11, 0}));
    // The standard luminance tables: DC category 0 is "00", AC (run 0, size 1) is "00".
    QByteArray tables = bytes({0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    // DC symbols 0 to 11, one for each count in the list above.
    for (int v = 0; v < 12; ++v)
        tables.append(char(v));
    tables += bytes({0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D});
    tables += QByteArray::fromHex(
        "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a"
        "3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293"
        "9495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6"
        "e7e8e9eaf1f2f3f4f5f6f7f8f9fa");
    segment(jpeg, 0xC4, tables);
    // The scan covers the single component with tables 0, spectral range 0 to 63, and no
    // successive approximation.
    segment(jpeg, 0xDA, bytes({1, 1, 0x00, 0, 63, 0}));

    // One block: DC "00", then 63 times "00" + amplitude bit 1 (191 bits);
    // eight blocks fill 191 whole bytes, none of them 0xFF.
    QByteArray eight;
    // Bits are packed MSB-first; each full byte is appended to `eight` and the accumulator is
    // reset.
    int acc = 0, count = 0;
    auto put = [&](int bit) {
        acc = (acc << 1) | bit;
        if (++count == 8) {
            eight.append(char(acc));
            acc = count = 0;
        }
    };
    for (int b = 0; b < 8; ++b) {
        put(0), put(0);
        for (int k = 0; k < 63; ++k)
            put(0), put(0), put(1);
    }
    // Rounds both sides up to whole 8-pixel blocks, for example 100 x 60 gives 13 x 8 = 104
    // blocks. The product is taken in 64 bits so that large sizes do not overflow.
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    jpeg.reserve(jpeg.size() + (blocks / 8 + 1) * eight.size() + 2);
    for (qint64 i = 0; i < blocks / 8; ++i)
        jpeg.append(eight);
    // The rest of a last group, padded with 1 bits.
    jpeg.append(eight.left(int((blocks % 8) * 191 + 7) / 8));
    // With 3 leftover blocks there are 573 bits: 72 bytes are kept, and 573 % 8 = 5 used bits
    // leave the low 3 bits of the last byte to be set to 1 (mask 7).
    if ((blocks % 8) * 191 % 8)
        jpeg.back() = char(jpeg.back() | ((1 << (8 - (blocks % 8) * 191 % 8)) - 1));
    // Padding can turn the last byte into 0xFF, and in entropy data that byte must be followed by
    // 0x00.
    if (uchar(jpeg.back()) == 0xFF)
        jpeg.append('\0'); // byte stuffing
    jpeg.append(char(0xFF)).append(char(0xD9));
    return WriteBytes(folder, name, jpeg);
}

bool WaitUntilLoaderIdle(const ThumbnailView& view, int ms)
{
    // On timeout, returns false without delivering posted events.
    if (!WaitFor([&] { return view.LoaderIdle(); }, ms))
        return false;
    // Loader threads may have posted results just before going idle, so these are delivered before
    // the caller checks anything.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

void SelectFolder(FolderView& view, const QString& folder)
{
    view.GetTree()->setCurrentIndex(view.GetModel()->index(folder));
}

} // namespace browser_fixtures
