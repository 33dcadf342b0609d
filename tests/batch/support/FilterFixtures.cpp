/*
 * Round-trips a Filter through a CArchive over an in-memory QBuffer. StoreBytes captures what
 * Store writes, and LoadBytes feeds bytes back to Load.
 */
#include "batch/support/FilterFixtures.h"

#include <QBuffer>

#include "batch/filters/Filter.h"
#include "framework/CArchive.h"

namespace filterfixtures {

QByteArray StoreBytes(Filter& filter)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    filter.Store(ar);
    return bytes;
}

qint64 LoadBytes(Filter& filter, const QByteArray& bytes)
{
    // The buffer needs a non-const array, so it reads from a copy of the caller's bytes.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    filter.Load(ar);
    // A non-zero result means Load read fewer bytes than it was given.
    return ar.BytesLeft();
}

} // namespace filterfixtures
