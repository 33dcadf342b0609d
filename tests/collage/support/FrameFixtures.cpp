/*
 * Writes a bif test file as the four bytes BIF1 followed by the picture's PNG encoding.
 */
#include "collage/support/FrameFixtures.h"

#include "support/Files.h"

namespace fixture {

void WriteBif(const QString& path, Magick::Image picture)
{
    support::WriteFile(path, QByteArray("BIF1") + support::Encode(picture, "PNG"));
}

} // namespace fixture
