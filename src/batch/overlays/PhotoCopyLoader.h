#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QSize>
#include <QString>

#include <Magick++.h>

#include "framework/NewestRequestWorker.h"

// Decodes the copy of an overlay picture that the preview shows, off the
// user-interface thread: the picture reduced to no less than the size asked
// for (LoadImageReduced), waiting for room in the decode budget on its own
// thread. One copy is wanted at a time: a newer request or Cancel supersedes
// the decode in progress (NewestRequestWorker), and what it gives is
// dropped. Requests, Cancel and the handler: user-interface thread only.
// Destruction stops the decode and waits for its thread.
class PhotoCopyLoader
{
public:
    struct Copy
    {
        std::uint64_t ticket = 0;
        bool ok = false;
        Magick::Image image; // upright, at least the asked size or the picture's own
    };
    using Handler = std::function<void(Copy& copy)>;
    // Its hook is called with the path before each decode (tests).
    using Decoder = NewestRequestWorker<Copy>;

    explicit PhotoCopyLoader(Handler handler);
    ~PhotoCopyLoader();

    // Decodes `path` for the handler, which receives `ticket` with it.
    void Request(const QString& path, const QSize& minSize, std::uint64_t ticket);
    void Cancel() { m_decoder.Cancel(); }
    // A requested copy has not arrived yet.
    bool IsBusy() const { return m_decoder.IsBusy(); }
    // No decoding thread runs, stopped ones included.
    bool Idle() const { return m_decoder.Idle(); }

private:
    Decoder m_decoder;
};
