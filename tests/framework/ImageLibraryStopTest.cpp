#include "framework/ImageLibraryStop.h"

#include <atomic>
#include <string>
#include <thread>

#include <Magick++.h>

#include <gtest/gtest.h>

namespace {

// Noise does not compress, so the decoder works through every row.
Magick::Blob NoiseJpeg()
{
    Magick::Image image(Magick::Geometry(640, 480), Magick::Color("gray"));
    image.addNoise(Magick::GaussianNoise);
    image.magick("JPEG");
    image.depth(8);
    Magick::Blob blob;
    image.write(&blob);
    return blob;
}

TEST(ImageLibraryStopTest, ARaisedFlagEndsTheWorkOfItsOwnThreadOnly)
{
    const Magick::Blob jpeg = NoiseJpeg();
    Magick::Image whole;
    whole.read(jpeg);
    // Signatures are pixel work too: taken outside the stopped scope.
    const std::string wholeSignature = whole.signature();
    Magick::Image cut;

    std::atomic<bool> stop{true};
    {
        ImageLibraryStop::Scope scope(stop);
        EXPECT_TRUE(ImageLibraryStop::Requested());
        EXPECT_THROW(ImageLibraryStop::ThrowIfRequested(), Magick::Exception);

        // The decode ends at its first report: what it gave is not the picture.
        try {
            cut.read(jpeg);
        } catch (const Magick::Exception&) {
        }

        // Writers throw by themselves.
        Magick::Image copy(whole);
        Magick::Blob out;
        EXPECT_THROW(copy.write(&out), Magick::Exception);

        // Another thread without a flag of its own works as usual.
        std::thread other([&] {
            Magick::Image elsewhere;
            elsewhere.read(jpeg);
            EXPECT_EQ(elsewhere.signature(), wholeSignature);
            EXPECT_FALSE(ImageLibraryStop::Requested());
        });
        other.join();

        // An inner scope with a lowered flag wins until it ends.
        std::atomic<bool> go{false};
        {
            ImageLibraryStop::Scope inner(go);
            Magick::Image again;
            again.read(jpeg);
            EXPECT_EQ(again.signature(), wholeSignature);
        }
        EXPECT_TRUE(ImageLibraryStop::Requested());
    }
    EXPECT_FALSE(ImageLibraryStop::Requested());
    EXPECT_FALSE(cut.isValid() && cut.signature() == wholeSignature);
    EXPECT_NO_THROW(ImageLibraryStop::ThrowIfRequested());
    Magick::Image after;
    after.read(jpeg);
    EXPECT_EQ(after.signature(), wholeSignature);
}

} // namespace
