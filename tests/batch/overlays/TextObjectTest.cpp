/*
 * Exercises TextObject, an overlay that measures a multi-line text, draws it and an optional
 * blurred shadow into cached Magick pictures, stamps them onto photos and paints them with a
 * QPainter. Reset and Update set the rectangle to the measured box of the text, and EnsurePictures
 * draws the cached pictures when they are missing. The tests cover the stored byte record, colour
 * order, alignment and line breaks, alpha from antialiasing and opacity, resizing by font size,
 * and cloning for rendering on another thread. The limit tests check that texts whose pictures
 * would be too large are measured but never drawn.
 */
#include "batch/overlays/TextObject.h"

#include <optional>
#include <set>
#include <thread>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "batch/support/OverlayFixtures.h"
#include "framework/CArchiveException.h"
#include "support/ArchiveBytes.h"
#include "support/Pixels.h"
#include "framework/ImageLibraryLimits.h"

using namespace overlayfixtures;
using namespace support;

namespace {

// Measure is called on a const object, so it gives the box for any size without changing the
// object's own size or rectangle.
CRect Measured(const TextObject& t, int size)
{
    CRect r;
    t.Measure(&r, size);
    return r;
}

// The output image starts empty. RenderText is given the colour and opacity directly, so a change
// to m_nOpacity shows without an Update.
Magick::Image Rendered(const TextObject& t)
{
    Magick::Image out;
    t.RenderText(t.m_color, &out, t.m_nOpacity, 0);
    return out;
}

// The images must match in size and in colour and alpha at every pixel.
bool SamePixels(const Magick::Image& a, const Magick::Image& b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows())
        return false;
    for (int y = 0; y < int(a.rows()); ++y)
        for (int x = 0; x < int(a.columns()); ++x)
            if (Rgb(a, x, y) != Rgb(b, x, y) || PixelAt(a, x, y).a != PixelAt(b, x, y).a)
                return false;
    return true;
}

} // namespace

TEST(TextObjectTest, ConstructorAndResetDefaultsDiffer)
{
    TextObject t;
    EXPECT_FALSE(t.m_bEnabled);
    EXPECT_EQ(t.m_rect, CRect(10, 10, 100, 100));
    EXPECT_EQ(t.m_ptAnchor, CPoint(0, 0));
    // The constructor leaves the shadow colour and offsets at zero and draws no picture. Reset
    // below sets different defaults.
    EXPECT_EQ(t.m_shadowColor, 0x000000);
    EXPECT_EQ(t.m_nShadowX, 0);
    EXPECT_EQ(t.m_nShadowY, 0);
    EXPECT_EQ(t.m_imgText.columns(), 0u);

    t.m_ptAnchor = CPoint(5, 6);
    t.m_bEnabled = true;
    t.Reset();
    EXPECT_EQ(t.m_strText, "Text");
    EXPECT_EQ(t.GetFaceName(), "Arial");
    EXPECT_EQ(t.m_nSize, 28);
    EXPECT_EQ(t.m_color, 0xFF0000);
    EXPECT_EQ(t.m_shadowColor, 0xC8C8C8);
    EXPECT_EQ(t.m_nShadowX, 3);
    EXPECT_EQ(t.m_nShadowY, 3);
    EXPECT_TRUE(t.m_bAntialias);
    EXPECT_FALSE(t.m_bShadow);
    // Reset keeps position, enabled flag and anchor; the size follows the text.
    EXPECT_TRUE(t.m_bEnabled);
    EXPECT_EQ(t.m_ptAnchor, CPoint(5, 6));
    const CRect m = Measured(t, 28);
    EXPECT_GT(m.Width(), 40);
    EXPECT_GT(m.Height(), 30);
    EXPECT_EQ(t.m_rect, CRect(10, 10, 10 + m.Width(), 10 + m.Height()));
    // m_dAspect is width over height of the measured box, which resizing later uses.
    EXPECT_DOUBLE_EQ(t.m_dAspect, double(m.Width()) / m.Height());
    EXPECT_EQ(t.m_imgText.columns(), size_t(m.Width()));
    EXPECT_EQ(t.m_imgText.rows(), size_t(m.Height()));
}

TEST(TextObjectTest, StoreWritesTheFieldsInFileOrder)
{
    TextObject t;
    t.Reset();
    // The fields go in file order: text, face, size, colour, three flag bytes (bold, italic,
    // underline), align, opacity, shadow opacity, a shadow flag byte, shadow colour, shadow x and
    // y, an antialias byte, and blur.
    const QByteArray defaults = ArchiveString("Text") + ArchiveString("Arial") + Int32(28) + Int32(0xFF0000) +
                                QByteArray("\0\0\0", 3) + Int32(0) + Int32(255) + Int32(255) +
                                QByteArray(1, '\0') + Int32(0xC8C8C8) + Int32(3) + Int32(3) +
                                QByteArray(1, '\1') + Int32(0);
    EXPECT_EQ(defaults.size(), 67);
    EXPECT_EQ(StoreObject(t).toHex(), defaults.toHex());

    t.m_strText = "A\r\nB";
    t.m_strFace = "DejaVu Serif";
    t.m_nSize = 12;
    t.m_color = 0x0000FF;
    t.m_bBold = true;
    t.m_bUnderline = true;
    t.m_nAlign = 2;
    t.m_nOpacity = 128;
    t.m_nShadowOpacity = 64;
    t.m_bShadow = true;
    t.m_shadowColor = 0x123456;
    t.m_nShadowX = -10;
    t.m_nShadowY = 7;
    t.m_bAntialias = false;
    t.m_nBlur = 5;
    const QByteArray custom = ArchiveString("A\r\nB") + ArchiveString("DejaVu Serif") + Int32(12) +
                              Int32(0x0000FF) + QByteArray("\1\0\1", 3) + Int32(2) + Int32(128) + Int32(64) +
                              QByteArray(1, '\1') + Int32(0x123456) + Int32(-10) + Int32(7) +
                              QByteArray(1, '\0') + Int32(5);
    EXPECT_EQ(StoreObject(t).toHex(), custom.toHex());
}

TEST(TextObjectTest, LoadReadsEveryFieldAndAnyNonZeroByteIsTrue)
{
    // Flag bytes 2, 0x80 and 7 must all read as true and 0 as false.
    const QByteArray bytes = ArchiveString("Hi") + ArchiveString("Liberation Serif") + Int32(40) +
                             Int32(0x00FF00) + QByteArray("\2\x80\0", 3) + Int32(5) + Int32(200) +
                             Int32(100) + QByteArray(1, '\7') + Int32(0x0000FF) + Int32(4) + Int32(-2) +
                             QByteArray(1, '\0') + Int32(3);
    TextObject t;
    EXPECT_EQ(LoadObject(t, bytes), 0);
    EXPECT_EQ(t.m_strText, "Hi");
    EXPECT_EQ(t.m_strFace, "Liberation Serif");
    EXPECT_EQ(t.m_nSize, 40);
    EXPECT_EQ(t.m_color, 0x00FF00);
    EXPECT_TRUE(t.m_bBold);
    EXPECT_TRUE(t.m_bItalic);
    EXPECT_FALSE(t.m_bUnderline);
    EXPECT_EQ(t.m_nAlign, 5);
    EXPECT_EQ(t.m_nOpacity, 200);
    EXPECT_EQ(t.m_nShadowOpacity, 100);
    EXPECT_TRUE(t.m_bShadow);
    EXPECT_EQ(t.m_shadowColor, 0x0000FF);
    EXPECT_EQ(t.m_nShadowX, 4);
    EXPECT_EQ(t.m_nShadowY, -2);
    EXPECT_FALSE(t.m_bAntialias);
    EXPECT_EQ(t.m_nBlur, 3);
    // A round trip gives the same bytes back, with flags written as 1.
    QByteArray normalised = bytes;
    // After the two strings, size and colour take 8 bytes, so bold is at +8 and italic at +9.
    // Underline is at +10, align at 11 to 14, opacity at 15 to 18 and shadow opacity at 19 to 22,
    // which puts the shadow flag at +23.
    const int strings = int(ArchiveString("Hi").size() + ArchiveString("Liberation Serif").size());
    normalised[strings + 8] = 1;  // bold
    normalised[strings + 9] = 1;  // italic
    normalised[strings + 23] = 1; // shadow
    EXPECT_EQ(StoreObject(t).toHex(), normalised.toHex());
}

TEST(TextObjectTest, LoadStateReadsTheRecordAndSizesTheRectangleFromTheText)
{
    TextObject source;
    source.Reset();
    source.m_strText = "Hello";
    // Right and bottom are 999 and are ignored. The rectangle becomes left 50 and top 60 plus the
    // measured size of "Hello" at 28.
    const QByteArray record = QByteArray(1, '\1') + Int32(50) + Int32(60) + Int32(999) + Int32(999) +
                              Int32(-7) + Int32(8) + StoreObject(source);
    TextObject t;
    EXPECT_EQ(LoadObjectState(t, record), 0);
    EXPECT_TRUE(t.m_bEnabled);
    EXPECT_EQ(t.m_ptAnchor, CPoint(-7, 8));
    const CRect m = Measured(t, 28);
    EXPECT_EQ(t.m_rect, CRect(50, 60, 50 + m.Width(), 60 + m.Height()));
    // After a shown load, EnsurePictures draws a text picture exactly as wide as the measured box.
    t.EnsurePictures();
    EXPECT_EQ(t.m_imgText.columns(), size_t(m.Width()));

    TextObject shortOne;
    try {
        // One byte short must throw CArchiveException with endOfFile rather than return an error
        // code.
        LoadObjectState(shortOne, record.left(record.size() - 1));
        FAIL() << "a short record must not load";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(TextObjectTest, ColoursAreInColorrefOrder)
{
    struct Case
    {
        int colorref;
        QRgb rgb;
    } cases[] = {{0x0000FF, qRgb(255, 0, 0)}, {0xFF0000, qRgb(0, 0, 255)}, {0x00FF00, qRgb(0, 255, 0)}};
    for (const Case& c : cases) {
        TextObject t;
        t.Reset();
        t.m_strText = "MM";
        t.m_bBold = true;
        t.m_color = c.colorref;
        t.Update();
        const Magick::Image image = Rendered(t);
        // Straight alpha: the edges keep the full colour and only fade in alpha.
        int opaque = 0, edge = 0;
        for (int y = 0; y < int(image.rows()); ++y)
            for (int x = 0; x < int(image.columns()); ++x) {
                const int a = PixelAt(image, x, y).a;
                // Pixels with alpha below 64 are too faint to judge. At least 50 opaque and 10
                // partly transparent pixels must each be within 2 of the colour.
                if (a < 64)
                    continue;
                (a == 255 ? opaque : edge)++;
                const QRgb rgb = Rgb(image, x, y);
                ASSERT_NEAR(qRed(rgb), qRed(c.rgb), 2) << std::hex << c.colorref << " alpha " << a;
                ASSERT_NEAR(qGreen(rgb), qGreen(c.rgb), 2) << std::hex << c.colorref << " alpha " << a;
                ASSERT_NEAR(qBlue(rgb), qBlue(c.rgb), 2) << std::hex << c.colorref << " alpha " << a;
            }
        EXPECT_GT(opaque, 50);
        EXPECT_GT(edge, 10);
    }
}

// The measured box holds every drawn pixel. Left-aligned text is drawn into a
// larger rectangle so that ink past the box's right or bottom shows;
// right-aligned text, pushed to the larger rectangle's right, shows ink past
// the box's left.
TEST(TextObjectTest, MeasuredBoxHoldsTheWholeText)
{
    struct Case
    {
        const char* text;
        const char* face;
        int size;
        bool bold, italic, underline, antialias;
    } cases[] = {
        {"Text", "Arial", 28, false, false, false, true},
        {"fjAg_", "Arial", 28, false, true, false, true},
        {"Wjy\r\nfff", "Arial", 40, true, true, true, true},
        {"J", "DejaVu Serif", 60, false, true, false, true},
        {"Tg\r\n", "NoSuchFace", 9, false, false, true, false},
        {"ffj", "Liberation Serif", 12, false, true, false, false},
    };
    constexpr int extra = 40;
    for (const Case& c : cases) {
        for (int align : {0, 2}) {
            TextObject t;
            t.Reset();
            t.m_strText = QString::fromUtf8(c.text);
            t.m_strFace = c.face;
            t.m_nSize = c.size;
            t.m_bBold = c.bold;
            t.m_bItalic = c.italic;
            t.m_bUnderline = c.underline;
            t.m_bAntialias = c.antialias;
            t.m_nAlign = align;
            t.Update();
            // The box is the measured rectangle before it is widened by 40. For right alignment
            // the allowed region shifts right by 40, because the text is pushed to the right of
            // the larger rectangle.
            const CRect box = t.m_rect;
            t.m_rect.right += extra;
            t.m_rect.bottom += extra;
            const QRect ink = InkRect(Rendered(t));
            ASSERT_FALSE(ink.isNull()) << c.text;
            const int dx = align == 0 ? 0 : extra;
            const QRect allowed(dx, 0, box.Width(), box.Height());
            EXPECT_TRUE(allowed.contains(ink))
                << c.text << " align " << align << " ink " << ink.x() << "," << ink.y() << " " << ink.width()
                << "x" << ink.height() << " box " << box.Width() << "x" << box.Height();
        }
    }
}

TEST(TextObjectTest, LinesArePlacedByTheAlignment)
{
    TextObject t;
    t.Reset();
    t.m_strText = "ii\r\nWWWWWW";
    // Align 5 checks that any value other than 0 and 1 aligns right.
    for (int align : {0, 1, 2, 5}) {
        t.m_nAlign = align;
        t.Update();
        const Magick::Image image = Rendered(t);
        const int h = t.m_rect.Height();
        // The top half of the rows holds the short first line and the bottom half the long second
        // line, which must be more than three times as wide.
        const QRect first = InkRectInRows(image, 0, h / 2);
        const QRect second = InkRectInRows(image, h / 2, h);
        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(second.isNull());
        EXPECT_LT(first.width() * 3, second.width());
        const int w = t.m_rect.Width();
        switch (align) {
        case 0:
            EXPECT_LE(first.left(), 4);
            EXPECT_LE(second.left(), 4);
            break;
        case 1:
            // The centre of each line's ink must be within 3 pixels of the rectangle's centre.
            EXPECT_NEAR((first.left() + first.right()) / 2.0, w / 2.0, 3);
            EXPECT_NEAR((second.left() + second.right()) / 2.0, w / 2.0, 3);
            break;
        default: // any value but 0 and 1 is right
            EXPECT_GE(first.right(), w - 5);
            EXPECT_GE(second.right(), w - 5);
            break;
        }
    }
}

TEST(TextObjectTest, EveryKindOfLineBreakStartsANewLine)
{
    TextObject t;
    t.Reset();
    t.m_strText = "Ab";
    const CRect one = Measured(t, 28);
    for (const char* text : {"Ab\r\nAb", "Ab\nAb", "Ab\rAb"}) {
        t.m_strText = text;
        const CRect two = Measured(t, 28);
        // Each kind of break gives two lines: the same width as one line, and a height between 1.5
        // and 2.5 times one line's.
        EXPECT_EQ(two.Width(), one.Width()) << text;
        EXPECT_GT(two.Height(), one.Height() * 3 / 2) << text;
        EXPECT_LT(two.Height(), one.Height() * 5 / 2) << text;
    }
    t.m_strText = "Ab\r\n\r\nAb";
    // Two breaks in a row leave an empty middle line, so the height passes 2.5 lines.
    EXPECT_GT(Measured(t, 28).Height(), one.Height() * 5 / 2);
}

TEST(TextObjectTest, AntialiasAndOpacityShowInTheAlpha)
{
    TextObject t;
    t.Reset();
    t.m_strText = "Sample";
    auto alphas = [&] {
        std::set<int> values;
        const Magick::Image image = Rendered(t);
        for (int y = 0; y < int(image.rows()); ++y)
            for (int x = 0; x < int(image.columns()); ++x)
                values.insert(PixelAt(image, x, y).a);
        return values;
    };
    t.Update();
    std::set<int> smooth = alphas();
    // Antialiased text shows more than 10 alpha levels reaching 255, while without antialiasing
    // only 0 and 255 appear.
    EXPECT_GT(smooth.size(), 10u);
    EXPECT_EQ(*smooth.rbegin(), 255);

    t.m_bAntialias = false;
    t.Update();
    EXPECT_EQ(alphas(), (std::set<int>{0, 255}));

    // 128 + 0x300 = 896. Its low byte is 0x80 = 128, which becomes the alpha of every inked pixel.
    t.m_nOpacity = 128 + 0x300; // only the low byte counts
    EXPECT_EQ(alphas(), (std::set<int>{0, 128}));
}

TEST(TextObjectTest, RenderStampsTheShadowBlurredAtItsOffset)
{
    TextObject t;
    t.Reset();
    t.m_strText = "I";
    t.m_nSize = 60;
    t.m_color = 0x000000;
    t.m_shadowColor = 0x0000FF;
    t.m_bAntialias = false;
    t.m_nShadowX = 3;
    t.m_nShadowY = 3;
    t.Update();
    const QRect textInk = InkRect(Rendered(t));

    Magick::Image plain = SolidPicture(200, 150, "white");
    // With antialiasing off and no shadow, every pixel is either untouched white or fully black
    // text.
    t.Render(plain, 20, 10);
    // Without the shadow only black text is stamped.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb c = Rgb(plain, x, y);
            ASSERT_TRUE(c == qRgb(255, 255, 255) || c == qRgb(0, 0, 0)) << x << "," << y;
        }

    t.m_bShadow = true;
    t.m_nBlur = 2;
    t.Update();
    Magick::Image shadowed = SolidPicture(200, 150, "white");
    t.Render(shadowed, 20, 10);
    // The text stays sharp and on top; right of it and below lies the reddish shadow.
    const int tx = 20 + textInk.center().x();
    const int ty = 10 + textInk.center().y();
    EXPECT_EQ(Rgb(shadowed, tx, ty), qRgb(0, 0, 0));
    // Two columns past the text's ink and 3 rows down lies inside the shadow, which is offset by
    // 3, 3. Shadow colour 0x0000FF is red in COLORREF order, and blended over white it keeps green
    // equal to blue.
    const int sx = 20 + textInk.right() + 2;
    const QRgb shadow = Rgb(shadowed, sx, ty + 3);
    EXPECT_GT(qRed(shadow), 200);
    EXPECT_LT(qGreen(shadow), 200);
    EXPECT_EQ(qGreen(shadow), qBlue(shadow));
    // Blurred: the shadow fades out instead of ending at a hard edge.
    const QRgb fading = Rgb(shadowed, sx + 2, ty + 3);
    EXPECT_GT(qGreen(fading), qGreen(shadow));
    EXPECT_LT(qGreen(fading), 255);
    // Nothing at the same place when the shadow is off.
    EXPECT_EQ(Rgb(plain, sx, ty + 3), qRgb(255, 255, 255));
}

TEST(TextObjectTest, EmptyTextDrawsAndStampsNothing)
{
    TextObject t;
    t.Reset();
    t.m_strText.clear();
    t.m_bShadow = true;
    t.Update();
    EXPECT_EQ(t.m_rect.Width(), 0);
    EXPECT_EQ(t.m_rect.Height(), 0);
    // The aspect is set to zero for an empty text rather than divided by a zero height.
    EXPECT_EQ(t.m_dAspect, 0.0);

    Magick::Image picture = SolidPicture(50, 50, "white");
    t.Render(picture, 0, 0);
    EXPECT_TRUE(SamePixels(picture, SolidPicture(50, 50, "white")));

    QImage screen(50, 50, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    t.Draw(&painter);
    painter.end();
    EXPECT_EQ(screen.pixel(0, 0), qRgb(255, 255, 255));

    Magick::Image kept = SolidPicture(3, 3, "white");
    // With nothing to draw, RenderText leaves the given 3 by 3 image at its size.
    t.RenderText(0, &kept, 255, 0);
    EXPECT_EQ(kept.columns(), 3u);
}

TEST(TextObjectTest, DrawPutsTheCachedImagesAtTheRectangleInDeviceCoordinates)
{
    TextObject t;
    t.Reset();
    t.m_strText = "H";
    t.m_nSize = 40;
    t.m_color = 0x000000;
    t.m_shadowColor = 0x0000FF;
    t.m_bShadow = true;
    t.m_nShadowX = 6;
    t.m_nShadowY = 6;
    t.m_bAntialias = false;
    t.Update();
    // The pictures are drawn before the offset, and moving the rectangle does not redraw them. The
    // ink box is then moved into rectangle coordinates.
    t.EnsurePictures();
    t.m_rect.OffsetRect(30, 20);
    const QRect textInk = InkRect(t.m_imgText).translated(t.m_rect.left, t.m_rect.top);

    QImage screen(200, 150, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    painter.translate(-15, -5); // a scrolled view
    t.Draw(&painter);
    painter.end();
    // Ink found at rectangle coordinates on the unscrolled image is also where it appears on
    // screen, so Draw ignores the −15, −5 translation.
    EXPECT_EQ(screen.pixel(textInk.topLeft()), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(textInk.bottomRight()), qRgb(0, 0, 0));
    // With the shadow offset by 6, the point 4 past the ink's bottom-right corner is red shadow.
    // Above and to the left of the ink nothing is drawn.
    EXPECT_EQ(screen.pixel(textInk.bottomRight() + QPoint(4, 4)), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(textInk.topLeft() - QPoint(2, 2)), qRgb(255, 255, 255));
}

TEST(TextObjectTest, FitFontSizeFindsTheLargestSizeThatFits)
{
    TextObject t;
    t.Reset();
    auto fits = [&](int size, const CRect& target) {
        const CRect m = Measured(t, size);
        return m.Width() <= target.Width() && m.Height() <= target.Height();
    };
    const CRect at40 = Measured(t, 40);
    // The starts are below, above, at and at zero, and each must end on the largest size whose box
    // fits the 40-point box. That size is at least 40, since 40 itself fits.
    for (int start : {28, 60, 40, 0}) {
        t.m_nSize = start;
        t.FitFontSize(at40);
        EXPECT_TRUE(fits(t.m_nSize, at40)) << start;
        EXPECT_FALSE(fits(t.m_nSize + 1, at40)) << start;
        EXPECT_GE(t.m_nSize, 40) << start;
    }
    t.m_nSize = 28;
    // A target too small or inverted stops at size 1 and never goes below it.
    t.FitFontSize(CRect(0, 0, 2, 2));
    EXPECT_EQ(t.m_nSize, 1);
    t.FitFontSize(CRect(0, 0, -5, -5));
    EXPECT_EQ(t.m_nSize, 1);

    // A text that measures nothing keeps its size instead of growing forever.
    t.m_strText.clear();
    t.m_nSize = 28;
    t.FitFontSize(CRect(0, 0, 500, 500));
    EXPECT_EQ(t.m_nSize, 28);
}

TEST(TextObjectTest, ResizeKeepsTheAspectAndSnapsToTheText)
{
    TextObject t;
    t.Reset();
    const CRect start = t.m_rect;

    // Bottom-right handle dragged wider: the font grows, left and top stay.
    CRect dragged(start.left, start.top, start.left + 2 * start.Width(), start.bottom);
    t.m_rect = dragged;
    t.AdjustRect(CRectTracker::hitBottomRight, &t.m_rect);
    EXPECT_GT(t.m_nSize, 28);
    EXPECT_LE(t.m_rect.Width(), 2 * start.Width());
    EXPECT_EQ(t.m_rect.TopLeft(), start.TopLeft());
    const CRect m = Measured(t, t.m_nSize);
    // After the drag, the rectangle snaps to the measured box at the new size, anchored at the
    // unchanged top-left.
    EXPECT_EQ(t.m_rect, CRect(start.left, start.top, start.left + m.Width(), start.top + m.Height()));

    // Left edge dragged outwards from the grown state: the left edge stays
    // where it was dragged, the size grows again.
    const int size = t.m_nSize;
    CRect left = t.m_rect;
    left.left -= 50;
    t.m_rect = left;
    t.AdjustRect(CRectTracker::hitLeft, &t.m_rect);
    EXPECT_EQ(t.m_rect.left, left.left);
    EXPECT_GT(t.m_nSize, size);

    // Top handle dragged down to nothing: the size stops at 1.
    t.m_sizeMin = CSize(0, 0);
    CRect squashed = t.m_rect;
    squashed.top = squashed.bottom - 1;
    t.m_rect = squashed;
    t.AdjustRect(CRectTracker::hitTop, &t.m_rect);
    EXPECT_EQ(t.m_nSize, 1);

    // A move changes nothing.
    t.m_nSize = 28;
    t.Update();
    const CRect before = t.m_rect;
    CRect moved = before;
    moved.OffsetRect(5, 5);
    // hitMiddle is given a separate moved rectangle. Neither the size nor m_rect may change.
    t.AdjustRect(CRectTracker::hitMiddle, &moved);
    EXPECT_EQ(t.m_nSize, 28);
    EXPECT_EQ(t.m_rect, before);
}

TEST(TextObjectTest, ResizingATextWithoutWidthNeitherDividesByZeroNorGrows)
{
    for (const char* text : {"", "   ", "\r\n"}) {
        TextObject t;
        t.Reset();
        t.m_strText = text;
        t.Update();
        EXPECT_EQ(t.m_dAspect, 0.0) << '"' << text << '"';
        // Every resize handle from hitTopLeft to hitLeft is tried. Each must write back m_rect at
        // the dragged top-left, zero wide, with size 28 kept.
        for (int handle = CRectTracker::hitTopLeft; handle <= CRectTracker::hitLeft; ++handle) {
            CRect r(10, 10, 400, 300);
            t.AdjustRect(handle, &r);
            EXPECT_EQ(t.m_nSize, 28) << handle;
            EXPECT_EQ(r, t.m_rect);
            EXPECT_EQ(r.TopLeft(), CPoint(10, 10));
            EXPECT_EQ(r.Width(), 0);
        }
    }
}

TEST(TextObjectTest, BoundsAreTheTrueRectangleWithRoomForTheShadow)
{
    TextObject t;
    t.Reset();
    t.m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
    CRect trueRect;
    t.GetTrueRect(&trueRect);
    CRect bounds;
    t.GetBounds(&bounds);
    // Even with the shadow off after Reset, the bounds add 15 on each side of the true rectangle.
    trueRect.InflateRect(15, 15);
    EXPECT_EQ(bounds, trueRect);
}

TEST(TextObjectTest, CloneRendersTheSameOnAnotherThread)
{
    TextObject t;
    t.Reset();
    t.m_strText = "Copy\r\nme";
    t.m_bShadow = true;
    t.m_nBlur = 1;
    t.m_bItalic = true;
    t.m_ptAnchor = CPoint(4, 5);
    t.m_bEnabled = true;
    t.Update();
    std::unique_ptr<IObject> copy = t.Clone();
    auto* text = dynamic_cast<TextObject*>(copy.get());
    ASSERT_NE(text, nullptr);
    // The clone stores the same record and also carries the rectangle, anchor and enabled flag,
    // which the record does not hold.
    EXPECT_EQ(StoreObject(*text), StoreObject(t));
    EXPECT_EQ(text->m_rect, t.m_rect);
    EXPECT_EQ(text->m_ptAnchor, t.m_ptAnchor);
    EXPECT_TRUE(text->m_bEnabled);

    Magick::Image here = SolidPicture(160, 120, "white");
    t.Render(here, 5, 5);
    Magick::Image there = SolidPicture(160, 120, "white");
    std::thread worker([&] { copy->Render(there, 5, 5); });
    worker.join();
    // The original renders here and the clone on another thread, and the two results must match
    // pixel for pixel.
    EXPECT_TRUE(SamePixels(here, there));

    // The copy is independent of the original.
    text->m_strText = "Other";
    EXPECT_EQ(t.m_strText, "Copy\r\nme");
}

// A hidden overlay loaded from a file is measured only: its pictures (a
// large blurred text and shadow here) are drawn the first time it is drawn,
// and are then what Update would have made. The measured rectangle, and so
// what Store and the file keep, is the same either way.
TEST(TextObjectTest, HiddenOverlayIsDrawnOnlyWhenFirstShown)
{
    TextObject source;
    source.Reset();
    source.m_strText = "Slow\r\nto draw";
    source.m_nSize = 200;
    source.m_bShadow = true;
    source.m_nBlur = TextObject::kMaxBlur;
    const QByteArray fields = StoreObject(source);
    // The record is an enabled byte, rectangle 5, 6, 7, 8, anchor 0, 0, then the fields of a
    // 200-point, maximally blurred text with a shadow.
    auto record = [&](bool enabled) {
        return QByteArray(1, enabled ? '\1' : '\0') + Int32(5) + Int32(6) + Int32(7) + Int32(8) + Int32(0) +
               Int32(0) + fields;
    };

    TextObject shown;
    ASSERT_EQ(LoadObjectState(shown, record(true)), 0);
    shown.EnsurePictures();
    ASSERT_GT(shown.m_imgText.columns(), 0u);
    ASSERT_GT(shown.m_imgShadow.columns(), 0u);

    TextObject hidden;
    hidden.Update();
    hidden.EnsurePictures(); // pictures of the defaults, which the load must not keep
    ASSERT_EQ(LoadObjectState(hidden, record(false)), 0);
    // Loading a hidden overlay drops the pictures drawn before and draws none, yet measures the
    // same rectangle and aspect as a shown load.
    EXPECT_EQ(hidden.m_imgText.columns(), 0u);
    EXPECT_EQ(hidden.m_imgShadow.columns(), 0u);
    EXPECT_EQ(hidden.m_rect, shown.m_rect);
    EXPECT_DOUBLE_EQ(hidden.m_dAspect, shown.m_dAspect);
    EXPECT_EQ(StoreObject(hidden), StoreObject(shown));
    // A clone made meanwhile (a conversion's copy) renders as the original would.
    Magick::Image fromClone(Magick::Geometry(600, 600), Magick::Color("white"));
    Magick::Image fromShown = fromClone;
    // A clone of the hidden object renders the same pixels as the shown one.
    hidden.Clone()->Render(fromClone, 0, 0);
    shown.Render(fromShown, 0, 0);
    EXPECT_TRUE(SamePixels(fromClone, fromShown));
    EXPECT_EQ(hidden.m_imgText.columns(), 0u) << "rendering a file needs no preview picture";

    // Shown: the first draw builds exactly the pictures of a shown load.
    hidden.m_bEnabled = true;
    QImage screen(800, 600, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&screen);
        // Enabling the object and painting once builds pictures equal to those of the shown load.
        hidden.Draw(&painter);
    }
    EXPECT_TRUE(SamePixels(hidden.m_imgText, shown.m_imgText));
    EXPECT_TRUE(SamePixels(hidden.m_imgShadow, shown.m_imgShadow));
}

// Found by fuzzing the batch settings file: a long text at the largest size
// asked the library for half a gigabyte per picture. It is measured, not drawn.
TEST(TextObjectLimitsTest, TextLargerThanAnyOverlayIsMeasuredButNotDrawn)
{
    TextObject huge;
    // Within the library's limits, far above any real overlay.
    const QString line(30, u'W');
    huge.m_strText = line + "\n" + line + "\n" + line;
    huge.m_nSize = TextObject::kMaxSize;
    huge.m_bShadow = true;
    huge.Update();
    huge.EnsurePictures();
    // The area passes kMaxPixels while the image library would still allow the surface. No picture
    // is made, and Render leaves the 40 by 30 photo as it was.
    EXPECT_GT(std::int64_t(huge.m_rect.Width()) * huge.m_rect.Height(), TextObject::kMaxPixels);
    EXPECT_TRUE(ImageLibraryLimits::SurfaceAllowed(huge.m_rect.Width(), huge.m_rect.Height()));
    EXPECT_EQ(huge.m_imgText.columns(), 0u);
    EXPECT_EQ(huge.m_imgShadow.columns(), 0u);
    Magick::Image photo(Magick::Geometry(40, 30), Magick::Color("white"));
    huge.Render(photo, 0, 0);
    EXPECT_EQ(photo.columns(), 40u);

    TextObject normal;
    normal.Update();
    normal.EnsurePictures();
    EXPECT_GT(normal.m_imgText.columns(), 0u) << "a real overlay is still drawn";
}

// Found by fuzzing the batch settings file: a text of 7.6 million pixels was
// still drawn, and the library keeps 10 bytes a pixel, so each of its
// pictures took 76 MB in one allocation. A text picture stays under 64 MiB:
// between that and the old bound it is measured, not drawn; a large text
// below it is still drawn.
TEST(TextObjectLimitsTest, TextPictureStaysUnderOneAllocationBound)
{
    // 64 MiB is 67,108,864 bytes. At 10 bytes a pixel, that is a bound of 6,710,886 pixels.
    constexpr std::int64_t kPictureBytes = std::int64_t(64) << 20;
    constexpr std::int64_t kLibraryBytesPerPixel = 10;
    // Two lines of capital W at the largest size, as long as needed to
    // measure more than `low` pixels, if that is at most `high`.
    auto textOf = [](std::int64_t low, std::int64_t high) -> std::optional<QString> {
        TextObject t;
        t.m_nSize = TextObject::kMaxSize;
        for (int n = 1; n < 40; ++n) {
            const QString line(n, u'W');
            t.m_strText = line + "\n" + line;
            CRect r;
            t.Measure(&r, t.m_nSize);
            const std::int64_t pixels = std::int64_t(r.Width()) * r.Height();
            if (pixels > high)
                return std::nullopt;
            if (pixels > low)
                return t.m_strText;
        }
        return std::nullopt;
    };

    // The first text must measure between 6,710,886 and 4096 × 2048 = 8,388,608 pixels. The second
    // must measure between 3,000,000 and 6,710,886.
    const std::optional<QString> tooLarge =
        textOf(kPictureBytes / kLibraryBytesPerPixel, std::int64_t(4096) * 2048);
    ASSERT_TRUE(tooLarge) << "no text measures between the two bounds";
    const std::optional<QString> large = textOf(3'000'000, kPictureBytes / kLibraryBytesPerPixel);
    ASSERT_TRUE(large) << "no text measures below the bound";

    TextObject t;
    t.m_nSize = TextObject::kMaxSize;
    t.m_strText = *tooLarge;
    t.Update();
    t.EnsurePictures();
    EXPECT_GT(t.m_rect.Width(), 0);
    // The larger text is measured, with a nonzero width, but gets no picture. The one below the
    // bound is drawn at the full rectangle width.
    EXPECT_EQ(t.m_imgText.columns(), 0u);
    t.m_strText = *large;
    t.Update();
    t.EnsurePictures();
    EXPECT_EQ(int(t.m_imgText.columns()), t.m_rect.Width()) << "a large text is still drawn";
}
