#pragma once

#include <QEvent>
#include <QString>

// One finished list row handed from a worker to its window. The worker makes
// it, the queue owns it while it waits, and whoever takes it out frees it.
struct ThumbnailItem
{
    int nItem = 0;    // list row, from 0
    int nImage = 0;   // image-list index the row shows
    QString strLabel; // the row's text
};

// Posted by a worker to its window when it queued a record onto an empty
// queue; the window then takes the whole queue. A fixed number right above
// QEvent::User, so that every window that handles it can name it in a switch
// and no other event of the program uses it.
constexpr QEvent::Type WM_THUMBNAIL_READY = QEvent::Type(QEvent::User + 1);
