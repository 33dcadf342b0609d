#include "collage/ItemPicture.h"

#include <algorithm>

#include "collage/CollageItem.h"
#include "collage/FrameDefinition.h"
#include "collage/FrameDrawing.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"

QSize FitPictureSize(QSize picture, QSize box)
{
    long x = 0, y = 0;
    unsigned long w = static_cast<unsigned long>(std::max(1, picture.width()));
    unsigned long h = static_cast<unsigned long>(std::max(1, picture.height()));
    MagickLib::GetMagickGeometry(
        FormatString("%dx%d", std::max(1, box.width()), std::max(1, box.height())).c_str(), &x, &y, &w, &h);
    return {std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
}

ItemPicture BuildItemPicture(const CollageItem& item, const Magick::Image& source, QSize box,
                             const FrameDefinition* frame, QSize fullSize)
{
    if (fullSize.isEmpty())
        fullSize = QSize(static_cast<int>(source.columns()), static_cast<int>(source.rows()));
    const QSize fitted = FitPictureSize(fullSize, box);
    ItemPicture result;
    Magick::Image img = source;
    img.zoom(Magick::Geometry(FormatString("%dx%d!", fitted.width(), fitted.height())));

    if (frame && !frame->definitionPath.empty()) {
        const int c0 = static_cast<int>(img.columns()), r0 = static_cast<int>(img.rows());
        result.framePicture = FramePictureCache::Get(*frame, FrameSize(*frame, img));
        ApplyFrame(*frame, result.framePicture.get(), img);
        result.extraWidth = static_cast<int>(img.columns()) - c0;
        result.extraHeight = static_cast<int>(img.rows()) - r0;
    }

    if (item.whiteBorder) {
        const int bw = static_cast<int>(img.columns()) + 10, bh = static_cast<int>(img.rows()) + 10;
        if (!img.matte()) {
            // An opaque picture: the library's own border gives the same pixels in one pass.
            img.borderColor(Magick::Color("white"));
            img.border(Magick::Geometry(5, 5));
        } else {
            // Transparent parts (of a frame) show the white ground.
            Magick::Image border(Magick::Geometry(FormatString("%dx%d!", bw, bh)), Magick::Color("white"));
            border.composite(img, (bw - static_cast<int>(img.columns())) / 2,
                             (bh - static_cast<int>(img.rows())) / 2, Magick::OverCompositeOp);
            img = border;
        }
        result.extraWidth += 10;
        result.extraHeight += 10;
    }

    // The opacity travels in the picture's own alpha, so one rotation turns both. The corners
    // the rotation adds are transparent white: edge pixels blend towards white in colour and
    // towards transparent in alpha, as a turned picture and a separately turned mask did.
    Magick::Image out = img;
    out.matte(true);
    if (item.rotation != 0) {
        out.backgroundColor(Magick::Color(MaxRGB, MaxRGB, MaxRGB, MaxRGB));
        out.rotate(item.rotation);
    }
    if (item.opacity != 255)
        ScaleImageOpacity(out, item.opacity / 255.0);
    result.image = out;
    return result;
}
