#pragma once

#include <QString>
#include <QVariant>

class IObject;

// Tells the user of a fault through the main frame's status bar; nothing
// without a frame. An empty text is a later success: it clears the fault
// this shows, when one is still shown. User-interface thread only.
void ShowBatchStatus(const QString& text);

// The overlay that travels in an object hint of the batch document.
inline QVariant ObjectHint(IObject* object)
{
    return QVariant::fromValue(static_cast<void*>(object));
}
inline IObject* HintObject(const QVariant& hint)
{
    return hint.canConvert<void*>() ? static_cast<IObject*>(hint.value<void*>()) : nullptr;
}

// The text after a path's last '/', the whole path when it has none.
inline QString FileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}
