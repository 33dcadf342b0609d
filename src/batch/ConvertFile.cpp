#include "batch/ConvertFile.h"

#include <utility>

#include <QFileInfo>
#include <QSize>

#include <Magick++.h>

#include "batch/ConversionJob.h"
#include "batch/filters/ScaleFilter.h"
#include "common/ImageHelpers.h"
#include "common/PictureWriter.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "framework/SafeFileWrite.h"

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
                          const std::string& folder, int quality, const WriteGate& gate)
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

    // Overlay pictures are read at full size with room of their own in the
    // decode budget (once per run), before this file's picture holds room:
    // a read under that room would not be counted.
    try {
        for (const auto& object : job.m_objects) {
            if (object && object->m_bEnabled)
                object->PrepareRender();
        }
    } catch (const Magick::Exception&) {
        if (ImageLibraryStop::Requested())
            return ConvertResult::Failed("stopped");
        return ConvertResult::Failed("the filters or overlays failed on it");
    }
    if (ImageLibraryStop::Requested())
        return ConvertResult::Failed("stopped");
    // A file written without an overlay the user asked for is no success.
    for (const auto& object : job.m_objects) {
        if (!object || !object->m_bEnabled)
            continue;
        std::string why = object->RenderFailure();
        if (!why.empty())
            return ConvertResult::Failed(std::move(why));
    }

    // The decoded picture lives through the whole chain: its room in the
    // decode budget is held until the file is written.
    const DecodeBudget::Lease lease = LeasePictureMemory(source);
    if (!lease)
        return ConvertResult::Failed("stopped");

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
    // A stopped read may hand back a picture with rows missing.
    if (ImageLibraryStop::Requested())
        return ConvertResult::Failed("stopped");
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
                // A stopped step may leave the picture as it was.
                ImageLibraryStop::ThrowIfRequested();
            }
        }
        for (const auto& object : job.m_objects) {
            if (object && object->m_bEnabled)
                object->Render(image, object->m_ptAnchor.x, object->m_ptAnchor.y);
        }
        ImageLibraryStop::ThrowIfRequested();
    } catch (const Magick::Exception&) {
        if (ImageLibraryStop::Requested())
            return ConvertResult::Failed("stopped");
        return ConvertResult::Failed("the filters or overlays failed on it");
    }

    Magick::Blob blob;
    try {
        EncodePicture(image, coder, quality, blob, PictureCompression::Jpeg);
    } catch (const Magick::Exception&) {
        if (ImageLibraryStop::Requested())
            return ConvertResult::Failed("stopped");
        return ConvertResult::Failed("cannot be written as " + coder);
    }
    if (ImageLibraryStop::Requested())
        return ConvertResult::Failed("stopped");
    if (blob.length() == 0)
        return ConvertResult::Failed("cannot be written as " + coder);
    // The temporary name ends in the extension as well; a failed write
    // leaves none behind.
    const std::string target = OutputPath(ext, path, folder);
    const auto write = [&] { return WriteFileSafely(target, blob.data(), blob.length(), ext); };
    if (!(gate ? gate(write) : write()))
        return ConvertResult::Failed("cannot be saved in the output folder");
    return ConvertResult::Converted();
}
