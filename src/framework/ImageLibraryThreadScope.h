#pragma once

#include "framework/ImageLibraryLimits.h"

// Runs the image library with at most `threads` threads on the calling
// thread for the scope's lifetime, then gives the thread its previous limit
// back. For small pictures (thumbnails, item pictures), where a team of
// threads costs more than it gives.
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
