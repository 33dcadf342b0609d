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
        ApplyFrame(*frame, img);
        result.extraWidth = static_cast<int>(img.columns()) - c0;
        result.extraHeight = static_cast<int>(img.rows()) - r0;
    }

    if (item.whiteBorder) {
        const int bw = static_cast<int>(img.columns()) + 10, bh = static_cast<int>(img.rows()) + 10;
        Magick::Image border(Magick::Geometry(FormatString("%dx%d!", bw, bh)), Magick::Color("white"));
        border.composite(img, (bw - static_cast<int>(img.columns())) / 2,
                         (bh - static_cast<int>(img.rows())) / 2, Magick::OverCompositeOp);
        result.extraWidth += bw - static_cast<int>(img.columns());
        result.extraHeight += bh - static_cast<int>(img.rows());
        img = border;
    }

    Magick::Image mask = img;
    mask.matte(true);
    mask.channel(Magick::MatteChannel);
    mask.negate(false);
    mask.backgroundColor(Magick::Color("black"));
    mask.rotate(item.rotation);

    Magick::Image out(Magick::Geometry(FormatString("%dx%d!", static_cast<int>(img.columns()),
                                                    static_cast<int>(img.rows()))),
                      Magick::Color("white"));
    out.composite(img, 0, 0, Magick::InCompositeOp);
    out.rotate(item.rotation);
    out.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
    ScaleImageOpacity(out, item.opacity / 255.0);
    result.image = out;
    return result;
}
