#pragma once

#include <QByteArray>

class Filter;

namespace filterfixtures {

// The filter's own record as Store writes it.
QByteArray StoreBytes(Filter& filter);
// Loads filter from bytes and returns how many bytes were left unread.
qint64 LoadBytes(Filter& filter, const QByteArray& bytes);

} // namespace filterfixtures
