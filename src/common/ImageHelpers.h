#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <Magick++.h>

#include "common/DecodeBudget.h"

// Stateless picture helpers; every function may run on any thread.

// Every reader below waits for room in DecodeBudget::Process() before it
// decodes (the cost judged from the file's header) and fails at once when
// the picture is refused or the thread's ImageLibraryStop flag is raised; a
// stopped decode is a failure, never a partial picture.

// Reads a whole picture file into `image`. True on success, also when the
// picture decoded with only a warning; on false `image` may hold a partly
// decoded picture, so callers rely on the result alone. Only regular files
// within the picture size bound are read.
bool LoadImageFile(Magick::Image& image, const QString& path);

// The bytes before the picture in a *.bif file.
inline constexpr int kBifPrefix = 4;

// As LoadImageFile, for *.bif pictures: the first kBifPrefix bytes are skipped.
bool LoadBifImage(Magick::Image& image, const QString& path);

// As LoadImageFile (prefix 0) or LoadBifImage (prefix kBifPrefix), for callers that
// only need the picture at `minSize` or below; the caller scales the rest. A
// picture at least twice `minSize` on both sides comes back smaller, never
// below `minSize`: JPEG data decoded reduced by the decoder, a PNG (not
// interlaced) shrunk row by row without ever holding the whole picture, any
// other picture decoded whole and shrunk before the call returns.
// `fullSize`, when given, receives the upright size at full resolution.
bool LoadImageReduced(Magick::Image& image, const QString& path, int prefix, const QSize& minSize,
                      QSize* fullSize);

// As LoadImageFile, for a chain whose first step shrinks the picture to
// `targetFor(upright full size)`: JPEG data is decoded at the largest
// reduction of 1/2, 1/4 or 1/8 that still leaves at least twice that target
// on both sides (JpegReduction), fully when none does or the target is empty.
// `fullSize`, when given, receives the upright size at full resolution.
bool LoadImageForTarget(Magick::Image& image, const QString& path,
                        const std::function<QSize(const QSize&)>& targetFor, QSize* fullSize);

// Holds room in DecodeBudget::Process() for the whole picture at `path` (its
// full decoded cost, from the header) while the lease lives, for work that
// keeps the decoded picture through more steps; the readers called on this
// thread meanwhile do not ask again. Refused (false) when this thread's
// ImageLibraryStop flag is raised while it waits.
DecodeBudget::Lease LeasePictureMemory(const QString& path);

// The stored size of a picture file from its header, without decoding the
// pixels; empty when it is not a picture.
QSize PictureFileSize(const QString& path);

// The upright size of a picture file from its header alone, without
// decoding: a JPEG's frame header (refused when the file ends before its
// first scan), a PNG's header chunk, any other kind through the library's
// ping. Empty when it is not a picture or lies beyond the library's limits.
// Reads at most the first MiB of a JPEG or PNG; only regular files.
QSize PictureUprightSize(const QString& path);

// The reduction (8, 4, 2, or 1 for none) a picture of `full` size may be
// decoded at and still be at least twice `target` on both sides.
int JpegReduction(const QSize& full, const QSize& target);

// Stored width and height from a JPEG's frame header, without decoding;
// none when the bytes are no JPEG or end before a frame header.
std::optional<QSize> JpegFrameSize(const QByteArray& bytes);

// Turns a decoded photo upright by its stored orientation and marks it
// top-left, so that it is not turned twice when written out again.
void AutoOrientImage(Magick::Image& image);

// A 32-bit top-down bitmap of the image; null when it cannot be made. Raw
// mode: Format_ARGB32 whose bytes are blue, green, red, opacity. Premultiplied
// mode: Format_ARGB32_Premultiplied holding alpha-premultiplied colours.
QImage ImageToHBitmap(const Magick::Image& image, bool premultiply);

// Multiplies every pixel's alpha by factor (0..1), turning matte on first.
void ScaleImageOpacity(Magick::Image& image, double factor);

// Overwrites the pixels of `image` from a blue-green-red-alpha buffer of
// exactly its width x height pixels; size and matte stay as they are.
void CopyBgraToImage(const std::uint8_t* bgra, Magick::Image& image);
