#include "collage/CollageItem.h"

#include <algorithm>

#include "common/StringHelpers.h"
#include "framework/CArchive.h"

int g_nNextItemId = 0;

namespace {

// The counter wraps at the int32 limit instead of overflowing.
int NextId(int id)
{
    return static_cast<int>(static_cast<unsigned>(id) + 1u);
}

} // namespace

CollageItem::CollageItem() : id(g_nNextItemId)
{
    g_nNextItemId = NextId(g_nNextItemId);
}

void CollageItem::Store(CArchive& ar) const
{
    ar << qint32(id);
    ar.WriteString(path);
    ar << qint32(x) << qint32(y);
    ar << qint32(width) << qint32(height);
    ar << quint8(opacity);
    ar << qint32(rotation);
    ar.WriteString(AnsiToWide(framePath));
    ar << quint8(whiteBorder ? 1 : 0);
}

void CollageItem::Load(CArchive& ar, std::optional<int>* largestId)
{
    qint32 readId = 0;
    ar >> readId;
    std::optional<int> ownLargest;
    std::optional<int>& largest = largestId ? *largestId : ownLargest;
    if (!largest || readId > *largest)
        largest = readId;
    g_nNextItemId = NextId(*largest);
    id = readId;

    path = ar.ReadString();
    qint32 v1 = 0, v2 = 0;
    ar >> v1 >> v2;
    // Bounded so that no sum of them can overflow and no item asks for a
    // picture of gigabytes; 0 x 0 still means "no size yet".
    x = std::clamp<int>(v1, -kMaxCoordinate, kMaxCoordinate);
    y = std::clamp<int>(v2, -kMaxCoordinate, kMaxCoordinate);
    ar >> v1 >> v2;
    width = std::clamp<int>(v1, 0, kMaxSide);
    height = std::clamp<int>(v2, 0, kMaxSide);
    quint8 byte = 0;
    ar >> byte;
    opacity = byte;
    ar >> v1;
    rotation = std::clamp<int>(v1, -180, 180);
    framePath = WideToAnsi(ar.ReadString());
    ar >> byte;
    whiteBorder = byte != 0;
}
