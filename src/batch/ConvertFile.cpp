#include "batch/ConvertFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSize>

#include <Magick++.h>

#include "batch/ConversionJob.h"
#include "batch/filters/ScaleFilter.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes the bytes to a new file next to `target` and renames it over the
// target, so that a failed write never leaves a truncated file where the
// user's picture was. The temporary name ends in `ext` as well.
bool ReplaceFile(const std::string& target, const std::string& ext, const Magick::Blob& blob)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = FormatString("%s/.dravik-%08x%s", folder.c_str(), QRandomGenerator::global()->generate(),
                            ext.c_str());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, static_cast<const char*>(blob.data()), blob.length());
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

std::string WriterForExtension(const std::string& ext)
{
    if (ext.empty())
        return {};
    try {
        // An unknown name throws; a picture written under it would silently
        // keep its source format.
        const Magick::CoderInfo info(ext);
        return info.isWritable() ? info.name() : std::string();
    } catch (const Magick::Exception&) {
        return {};
    }
}

std::string OutputPath(const std::string& ext, const std::string& path, const std::string& folder)
{
    const size_t slash = path.rfind('/');
    const size_t begin = slash == std::string::npos ? 0 : slash;
    const size_t dot = path.rfind('.');
    std::string name = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? path.substr(begin, dot - begin)
                           : path.substr(begin);
    if (slash == std::string::npos)
        name.insert(0, 1, '/'); // a bare name still goes into the folder
    return folder + name + ext;
}

namespace {

// The Scale filter when it is the first step the chain runs, else null.
ScaleFilter* LeadingScale(const ConversionJob& job)
{
    if (!job.m_bApplyFilters)
        return nullptr;
    for (const auto& filter : job.m_filters) {
        if (filter->m_bEnabled)
            return dynamic_cast<ScaleFilter*>(filter.get());
    }
    return nullptr;
}

} // namespace

ConvertResult ConvertFile(const std::string& ext, const ConversionJob& job, const std::string& path,
                          const std::string& folder, int quality)
{
    if (path.empty())
        return ConvertResult::Failed("no file");
    if (ext.size() < 2 || ext[0] != '.')
        return ConvertResult::Failed("no output format");
    const std::string coder = WriterForExtension(ext.substr(1));
    if (coder.empty())
        return ConvertResult::Failed("this format cannot be written here");
    const QString source = AnsiToWide(path);
    const QFileInfo info(source);
    if (!info.exists())
        return ConvertResult::Failed("no such file");
    if (!info.isFile())
        return ConvertResult::Failed("not a file");

    Magick::Image image;
    // A chain that starts by shrinking a JPEG by half or more may decode it
    // reduced; the Scale step then goes to the exact size the full picture
    // would have had.
    ScaleFilter* scale = LeadingScale(job);
    QSize full;
    QSize scaled;
    const bool loaded = scale ? LoadImageForTarget(
                                    image, source,
                                    [&](const QSize& upright) {
                                        scaled = scale->OutputSize(upright);
                                        return scaled;
                                    },
                                    &full)
                              : LoadImageFile(image, source);
    if (!loaded)
        return ConvertResult::Failed(info.isReadable() ? "not a picture" : "cannot be read");
    const bool reduced = scale && full != QSize(int(image.columns()), int(image.rows()));

    try {
        if (job.m_bApplyFilters) {
            for (const auto& filter : job.m_filters) {
                if (!filter->m_bEnabled)
                    continue;
                if (reduced && filter.get() == scale)
                    scale->ApplyToSize(image, scaled);
                else
                    filter->Apply(image);
            }
        }
        for (const auto& object : job.m_objects) {
            if (object && object->m_bEnabled)
                object->Render(image, object->m_ptAnchor.x, object->m_ptAnchor.y);
        }
    } catch (const Magick::Exception&) {
        return ConvertResult::Failed("the filters or overlays failed on it");
    }

    Magick::Blob blob;
    try {
        image.quality(static_cast<size_t>(quality));
        // PICT with JPEG compression kills the process in this library.
        image.compressType(coder == "PICT" ? Magick::NoCompression : Magick::JPEGCompression);
        image.depth(8);
        // Encoded by the named coder, not by the file name, so that nothing
        // in the folder's name is read as a format prefix or a frame number.
        image.magick(coder);
        image.write(&blob);
    } catch (const Magick::Exception&) {
        return ConvertResult::Failed("cannot be written as " + coder);
    }
    if (blob.length() == 0)
        return ConvertResult::Failed("cannot be written as " + coder);
    if (!ReplaceFile(OutputPath(ext, path, folder), ext, blob))
        return ConvertResult::Failed("cannot be saved in the output folder");
    return ConvertResult::Converted();
}
