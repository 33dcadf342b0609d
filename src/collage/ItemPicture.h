#pragma once

#include <QSize>

#include <Magick++.h>

#include "collage/FramePictureCache.h"

class CollageItem;
struct FrameDefinition;

// The picture of one collage photo and what its frame and white border add to the fitted
// photo (before the rotation).
struct ItemPicture
{
    Magick::Image image;
    // What the frame was drawn from, for a caller that builds this item again (null for
    // none).
    FramePictureCache::Picture framePicture;
    int extraWidth = 0;
    int extraHeight = 0;
};

// Builds the item picture from `source`: the photo fitted into `box` (aspect kept), framed by
// `frame` when given, bordered, turned with transparent corners and made translucent, all by
// the item's own values. `fullSize` is the photo's size at full resolution when `source` is a
// reduced copy of it, so that screen and export agree on the fitted size; empty means the
// source is the full photo. Pure image work: any thread, no widget, no document. Throws the
// image library's exceptions.
ItemPicture BuildItemPicture(const CollageItem& item, const Magick::Image& source, QSize box,
                             const FrameDefinition* frame, QSize fullSize = {});

// The size the image library's aspect-keeping zoom gives a picture of `picture` for `box`.
QSize FitPictureSize(QSize picture, QSize box);
