#pragma once

#include "framework/ImageLibraryLimits.h"

// Runs the image library with at most `threads` threads on the calling
// thread for the scope's lifetime, then gives the thread its previous limit
// back. For small pictures (thumbnails, item pictures), where a team of
// threads costs more than it gives.
//
// The library sizes a picture's per-thread pixel views by the limit in force
// when the picture is made, and a larger team working on it later reads past
// them and crashes the process. So a picture made inside the scope must not
// be worked on by the library after the scope has ended (reading its pixels
// one row at a time from the calling thread is fine); pictures made before
// the scope may be used inside it.
class ImageLibraryThreadScope
{
public:
    explicit ImageLibraryThreadScope(int threads) : m_previous(ImageLibraryLimits::ThreadLimit())
    {
        ImageLibraryLimits::SetThreadLimit(threads);
    }
    ~ImageLibraryThreadScope() { ImageLibraryLimits::SetThreadLimit(m_previous); }

    ImageLibraryThreadScope(const ImageLibraryThreadScope&) = delete;
    ImageLibraryThreadScope& operator=(const ImageLibraryThreadScope&) = delete;

private:
    int m_previous;
};
