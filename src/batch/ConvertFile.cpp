#include "batch/ConvertFile.h"

#include <Magick++.h>

#include "batch/ConversionJob.h"
#include "common/ImageHelpers.h"
#include "common/PictureWriter.h"
#include "common/StringHelpers.h"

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

bool ConvertFile(const std::string& ext, const ConversionJob& job, const std::string& path,
                 const std::string& folder, int quality)
{
    if (path.empty() || ext.size() < 2 || ext[0] != '.')
        return false;
    const std::string coder = WriterForExtension(ext.substr(1));
    if (coder.empty())
        return false;
    try {
        Magick::Image image;
        if (!LoadImageFile(image, AnsiToWide(path)))
            return false;
        if (job.m_bApplyFilters) {
            for (const auto& filter : job.m_filters) {
                if (filter->m_bEnabled)
                    filter->Apply(image);
            }
        }
        for (const auto& object : job.m_objects) {
            if (object && object->m_bEnabled)
                object->Render(image, object->m_ptAnchor.x, object->m_ptAnchor.y);
        }
        // The temporary name ends in the extension as well.
        return WritePictureFile(image, OutputPath(ext, path, folder), coder, quality, ext);
    } catch (const Magick::Exception&) {
        return false;
    }
}
