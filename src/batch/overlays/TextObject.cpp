#include "batch/overlays/TextObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "batch/BatchStatus.h"
#include "batch/overlays/CTextDlg.h"
#include "common/ImageHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/NewestRequestWorker.h"

namespace {

// Points become pixels at 96 dots per inch whatever the screen says.
constexpr int kDotsPerMeter = 3780;

QImage MakeSurface(int w, int h, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::transparent);
    return image;
}

// Lines end at CR LF, a lone CR or a lone LF.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// True when a text box of these bounds, rounded outward, is larger than any
// text picture may be (an empty box is not).
bool TooLargeForPicture(const QRectF& box)
{
    const double w = std::ceil(box.right()) - std::floor(box.left());
    const double h = std::ceil(box.bottom()) - std::floor(box.top());
    return w > double(ImageLibraryLimits::kMaxSide) || h > double(ImageLibraryLimits::kMaxSide) ||
           w * h > double(TextObject::kMaxPixels);
}

// Where the text's lines go. Coordinates are relative to the alignment
// origin (x) and the top of the first line (y); left/top/width/height is the
// box holding every line's advance and ink, rounded outward.
struct TextLayout
{
    QFont font;
    QStringList lines;
    std::vector<double> starts; // x of each line's advance origin
    double ascent = 0;
    double lineSpacing = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

TextLayout MakeLayout(const TextObject& t, int size)
{
    TextLayout layout;
    QFont& font = layout.font;
    font.setFamily(t.m_strFace);
    // An unknown family falls back to the generic sans-serif one.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(size);
    font.setBold(t.m_bBold);
    font.setItalic(t.m_bItalic);
    font.setUnderline(t.m_bUnderline);
    // Fixed hinting keeps converted files identical whatever the screen's scale.
    font.setHintingPreference(t.m_bAntialias ? QFont::PreferNoHinting : QFont::PreferFullHinting);
    if (!t.m_bAntialias)
        font.setStyleStrategy(QFont::NoAntialias);

    if (t.m_strText.isEmpty())
        return layout;

    const QImage device = MakeSurface(1, 1);
    const QFontMetricsF fm(font, &device);
    layout.ascent = fm.ascent();
    layout.lineSpacing = fm.lineSpacing();

    layout.lines = SplitLines(t.m_strText);
    double l = 0, top = 0, r = 0, b = 0;
    bool inkNeeded = true;
    for (qsizetype i = 0; i < layout.lines.size(); ++i) {
        QString& line = layout.lines[i];
        // Trailing blanks take no room, so a text of blanks has no width.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        const double advance = line.isEmpty() ? 0.0 : fm.horizontalAdvance(line);
        const double start = t.m_nAlign == 0 ? 0.0 : t.m_nAlign == 1 ? -advance / 2 : -advance;
        layout.starts.push_back(start);
        const double lineTop = i * layout.lineSpacing;
        QRectF box(start, lineTop, advance, layout.lineSpacing);
        // The ink only widens the box: once the advances alone are too large
        // for a text picture, nothing will be drawn and the ink, a second
        // shaping of every line, is not looked at (random text at a large
        // size takes hundreds of milliseconds a line).
        if (inkNeeded) {
            const QRectF sofar = i == 0 ? box : QRectF(QPointF(l, top), QPointF(r, b)).united(box);
            inkNeeded = !TooLargeForPicture(sofar);
        }
        if (!line.isEmpty() && inkNeeded) {
            const QRectF ink = fm.boundingRect(line).translated(start, lineTop + layout.ascent);
            box = QRectF(QPointF(std::min(box.left(), ink.left()), std::min(box.top(), ink.top())),
                         QPointF(std::max(box.right(), ink.right()), std::max(box.bottom(), ink.bottom())));
        }
        if (i == 0) {
            l = box.left();
            top = box.top();
            r = box.right();
            b = box.bottom();
        } else {
            l = std::min(l, box.left());
            top = std::min(top, box.top());
            r = std::max(r, box.right());
            b = std::max(b, box.bottom());
        }
    }
    layout.left = static_cast<int>(std::floor(l));
    layout.top = static_cast<int>(std::floor(top));
    layout.width = static_cast<int>(std::ceil(r)) - layout.left;
    layout.height = static_cast<int>(std::ceil(b)) - layout.top;
    return layout;
}

// The alignment origin's x in a box of width w: the left edge, the middle or
// the right edge.
int AlignOrigin(int align, int w)
{
    return align == 0 ? 0 : align == 1 ? w / 2 : w;
}

// A text picture is made only up to a bound far above any real overlay: a
// damaged file's long text at a large size would otherwise take gigabytes.
bool TextSurfaceAllowed(int w, int h)
{
    return ImageLibraryLimits::SurfaceAllowed(w, h) && std::int64_t(w) * h <= TextObject::kMaxPixels;
}

Magick::Image BlankImage(int w, int h)
{
    if (!TextSurfaceAllowed(w, h))
        return Magick::Image();
    Magick::Image image(Magick::Geometry(w, h), Magick::Color("none"));
    image.classType(Magick::DirectClass);
    image.matte(true);
    return image;
}

// The premultiplied bitmap a preview picture is drawn from; null for none.
QImage BitmapOf(const Magick::Image& image)
{
    if (image.columns() == 0 || image.rows() == 0)
        return QImage();
    return ImageToHBitmap(image, true);
}

void DrawCached(QPainter* dc, const QImage& bitmap, const QPoint& at, const CRect& rect)
{
    if (bitmap.isNull())
        return;
    dc->drawImage(at, bitmap, QRect(0, 0, rect.Width(), rect.Height()));
}

} // namespace

// One build of the preview pictures, for the settings of build `build`.
struct TextObject::Pictures
{
    std::uint64_t build = 0;
    bool failed = false; // nothing to show: the library failed
    bool shadowMade = false;
    Magick::Image text;
    Magick::Image shadow;
    // What Draw blends, converted with the pictures: a large text's
    // conversion would take a paint tens of milliseconds.
    QImage textBitmap;
    QImage shadowBitmap;
};

TextObject::TextObject() = default;

TextObject::~TextObject() = default;

TextObject::TextObject(const TextObject& other)
    : IObject(other), m_imgText(DetachedCopy(other.m_imgText)), m_imgShadow(DetachedCopy(other.m_imgShadow)),
      m_dAspect(other.m_dAspect), m_bPicturesPending(other.m_bPicturesPending), m_nBuild(other.m_nBuild),
      m_bmpText(other.m_bmpText), m_bmpShadow(other.m_bmpShadow)
{
    CopySettings(other);
}

void TextObject::CopySettings(const TextObject& other)
{
    m_strText = other.m_strText;
    m_strFace = other.m_strFace;
    m_nSize = other.m_nSize;
    m_color = other.m_color;
    m_bBold = other.m_bBold;
    m_bItalic = other.m_bItalic;
    m_bUnderline = other.m_bUnderline;
    m_nAlign = other.m_nAlign;
    m_nOpacity = other.m_nOpacity;
    m_bShadow = other.m_bShadow;
    m_nShadowOpacity = other.m_nShadowOpacity;
    m_shadowColor = other.m_shadowColor;
    m_nShadowX = other.m_nShadowX;
    m_nShadowY = other.m_nShadowY;
    m_nBlur = other.m_nBlur;
    m_bAntialias = other.m_bAntialias;
}

std::unique_ptr<IObject> TextObject::Clone() const
{
    return std::unique_ptr<IObject>(new TextObject(*this));
}

void TextObject::Measure(RECT* out, int size) const
{
    const TextLayout layout = MakeLayout(*this, size);
    *out = CRect(0, 0, layout.width, layout.height);
}

void TextObject::RenderText(int color, Magick::Image* out, int opacity, int blur) const
{
    if (m_strText.isEmpty())
        return;
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    if (!TextSurfaceAllowed(w, h))
        return; // nothing to draw, or larger than a text picture may be

    const TextLayout layout = MakeLayout(*this, m_nSize);
    // Lines keep their place relative to the rectangle's edge or middle; the
    // measured overhang of the ink is kept inside.
    const double originX = AlignOrigin(m_nAlign, w) + (-layout.left - AlignOrigin(m_nAlign, layout.width));
    const double originY = -layout.top + layout.ascent;

    // Antialiased text drawn straight onto Format_ARGB32 keeps premultiplied
    // colours; drawing premultiplied and converting gives true straight alpha.
    QImage surface = MakeSurface(w, h, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return; // too large to allocate
    {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::TextAntialiasing, m_bAntialias);
        painter.setRenderHint(QPainter::Antialiasing, m_bAntialias);
        painter.setFont(layout.font);
        painter.setPen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, opacity & 0xFF));
        for (qsizetype i = 0; i < layout.lines.size(); ++i) {
            if (layout.lines[i].isEmpty())
                continue;
            painter.drawText(QPointF(originX + layout.starts[i], originY + i * layout.lineSpacing),
                             layout.lines[i]);
        }
    }

    surface = surface.convertToFormat(QImage::Format_ARGB32);
    if (surface.isNull())
        return;
    Magick::Image image = BlankImage(w, h);
    CopyBgraToImage(surface.constBits(), image);
    *out = image;
    if (blur != 0)
        out->blur(0, blur);
}

void TextObject::FitFontSize(const RECT& target)
{
    const int tw = target.right - target.left;
    const int th = target.bottom - target.top;
    int s = m_nSize < 1 ? 1 : m_nSize;
    bool grown = false;
    bool shrunk = false;
    for (;;) {
        CRect measured;
        Measure(&measured, s);
        // A text that measures nothing fits every target at every size.
        if (measured.Width() <= 0 || measured.Height() <= 0)
            return;
        if (measured.Width() <= tw && measured.Height() <= th) {
            if (shrunk || s >= kMaxSize)
                break;
            ++s;
            grown = true;
        } else {
            if (grown) {
                --s;
                break;
            }
            if (s <= 1) {
                s = 1;
                break;
            }
            --s;
            shrunk = true;
        }
    }
    m_nSize = s;
}

void TextObject::AdjustRect(int nHandle, CRect* pRect)
{
    CRectTracker::AdjustRect(nHandle, pRect);
    if (nHandle < hitTopLeft || nHandle > hitLeft)
        return;
    if (m_dAspect > 0) {
        switch (nHandle) {
        case hitTopLeft:
        case hitTopRight:
        case hitTop:
        case hitBottom:
            pRect->right = pRect->left + static_cast<int>(m_dAspect * (pRect->bottom - pRect->top));
            break;
        default:
            pRect->bottom = pRect->top + static_cast<int>((pRect->right - pRect->left) / m_dAspect);
            break;
        }
        FitFontSize(*pRect);
    }
    // Without a measured size there is no aspect to follow: the rectangle
    // just snaps back to the text.
    m_rect = *pRect;
    Update();
    *pRect = m_rect;
}

void TextObject::BeginTrack()
{
    m_nSizeBeforeTrack = m_nSize;
}

void TextObject::CancelTrack()
{
    if (m_nSize == m_nSizeBeforeTrack)
        return;
    m_nSize = m_nSizeBeforeTrack;
    Update();
}

void TextObject::GetBounds(RECT* r) const
{
    GetTrueRect(r);
    r->InflateRect(15, 15);
}

void TextObject::Draw(QPainter* dc) const
{
    // The rectangle is in the widget's own coordinates, whatever the painter's
    // world transform (a scrolled view); the device offset of a child widget
    // painted into its window is not the overlay's business.
    const QTransform toLogical = dc->worldTransform().inverted();
    const QPoint topLeft = toLogical.map(QPoint(m_rect.left, m_rect.top));
    if (m_bPicturesPending) {
        // A large text with a blurred shadow takes seconds: the window never
        // waits for it.
        if (auto* widget = dynamic_cast<QWidget*>(dc->device()))
            RequestPictures(widget);
        else
            BuildPictures();
    }
    if (m_bShadow)
        DrawCached(dc, m_bmpShadow, topLeft + QPoint(m_nShadowX, m_nShadowY), m_rect);
    DrawCached(dc, m_bmpText, topLeft, m_rect);
}

void TextObject::MeasureRect()
{
    CRect measured;
    Measure(&measured, m_nSize);
    const int w = measured.Width();
    const int h = measured.Height();
    m_rect.right = m_rect.left + w;
    m_rect.bottom = m_rect.top + h;
    m_dAspect = w > 0 && h > 0 ? static_cast<double>(w) / h : 0.0;
}

void TextObject::MakePictures(Pictures& pictures) const
{
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    pictures.shadowMade = m_bShadow;
    if (m_bShadow) {
        pictures.shadow = BlankImage(w, h);
        RenderText(m_shadowColor, &pictures.shadow, m_nShadowOpacity, m_nBlur);
    }
    pictures.text = BlankImage(w, h);
    RenderText(m_color, &pictures.text, m_nOpacity, 0);
    pictures.textBitmap = BitmapOf(pictures.text);
    if (m_bShadow)
        pictures.shadowBitmap = BitmapOf(pictures.shadow);
}

void TextObject::BuildPictures() const
{
    Pictures pictures;
    pictures.build = m_nBuild;
    MakePictures(pictures);
    OnPictures(pictures);
}

void TextObject::EnsurePictures() const
{
    if (m_bPicturesPending)
        BuildPictures();
}

void TextObject::RequestPictures(QWidget* widget) const
{
    m_repaint = widget;
    if (m_nRequested == m_nBuild)
        return; // on its way
    if (!m_builder) {
        m_builder = std::make_unique<Builder>(
            [this](std::unique_ptr<Pictures> pictures) { OnPictures(*pictures); }, Builder::Options{});
    }
    m_nRequested = m_nBuild;
    // The worker draws from a copy of the settings: the overlay may change
    // meanwhile, which supersedes the build.
    auto settings = std::make_shared<TextObject>();
    settings->CopySettings(*this);
    settings->m_rect = m_rect;
    const std::uint64_t build = m_nBuild;
    m_builder->Request(QString(), [settings, build](const Builder::Stops&) {
        auto pictures = std::make_unique<Pictures>();
        pictures->build = build;
        try {
            settings->MakePictures(*pictures);
        } catch (const std::exception& e) {
            // Nothing half made is shown.
            *pictures = Pictures{build, true, true, {}, {}, {}, {}};
            if (!ImageLibraryStop::Requested())
                qWarning("A text overlay could not be drawn: %s", e.what());
        }
        // A stopped step returns its picture half done, or throws.
        if (ImageLibraryStop::Requested())
            pictures.reset();
        return pictures;
    });
}

void TextObject::OnPictures(Pictures& pictures) const
{
    if (pictures.build != m_nBuild)
        return; // of settings changed since
    m_bPicturesPending = false;
    if (pictures.failed)
        ShowBatchStatus(QStringLiteral("A text overlay could not be drawn."));
    m_imgText = std::move(pictures.text);
    m_bmpText = std::move(pictures.textBitmap);
    // Without a shadow the shadow picture keeps what it held.
    if (pictures.shadowMade) {
        m_imgShadow = std::move(pictures.shadow);
        m_bmpShadow = std::move(pictures.shadowBitmap);
    }
    if (m_repaint) {
        CRect bounds;
        GetBounds(&bounds);
        m_repaint->update(bounds.toQRect());
    }
}

void TextObject::InvalidatePictures()
{
    ++m_nBuild;
    m_bPicturesPending = true;
    if (m_builder)
        m_builder->Cancel();
}

void TextObject::Update()
{
    MeasureRect();
    InvalidatePictures();
}

void TextObject::UpdateRect()
{
    MeasureRect();
    InvalidatePictures();
    // Pictures of older settings would be shown if kept.
    m_imgText = Magick::Image();
    m_imgShadow = Magick::Image();
    m_bmpText = QImage();
    m_bmpShadow = QImage();
}

void TextObject::EditProperties(QWidget* parent)
{
    // Everything the dialog may change, for Cancel.
    const TextObject before(*this);
    CTextDlg dlg(this, parent);
    if (dlg.DoModal() != IDCANCEL)
        return;
    CRect edited;
    GetBounds(&edited);
    CopySettings(before);
    Update();
    if (parent) {
        CRect restored;
        GetBounds(&restored);
        parent->update(edited.toQRect());
        parent->update(restored.toQRect());
    }
}

void TextObject::Render(Magick::Image& image, int x, int y) const
{
    if (m_bShadow) {
        Magick::Image shadow;
        RenderText(m_shadowColor, &shadow, m_nShadowOpacity, m_nBlur);
        if (shadow.columns() > 0 && shadow.rows() > 0)
            image.composite(shadow, x + m_nShadowX, y + m_nShadowY, Magick::OverCompositeOp);
    }
    Magick::Image text;
    RenderText(m_color, &text, m_nOpacity, 0);
    if (text.columns() > 0 && text.rows() > 0)
        image.composite(text, x, y, Magick::OverCompositeOp);
}

void TextObject::Load(CArchive& ar)
{
    qint32 size = 0, color = 0, align = 0, opacity = 0, shadowOpacity = 0, shadowColor = 0, shadowX = 0,
           shadowY = 0, blur = 0;
    quint8 bold = 0, italic = 0, underline = 0, shadow = 0, antialias = 0;
    ar >> m_strText >> m_strFace >> size >> color >> bold >> italic >> underline >> align >> opacity >>
        shadowOpacity >> shadow >> shadowColor >> shadowX >> shadowY >> antialias >> blur;
    // Sizes and levels as the text dialog allows them: a damaged file cannot
    // make a load measure and render for minutes.
    m_nSize = std::clamp<int>(size, 1, kMaxSize);
    m_color = color;
    m_bBold = bold != 0;
    m_bItalic = italic != 0;
    m_bUnderline = underline != 0;
    m_nAlign = align;
    m_nOpacity = std::clamp<int>(opacity, 0, 255);
    m_nShadowOpacity = std::clamp<int>(shadowOpacity, 0, 255);
    m_bShadow = shadow != 0;
    m_shadowColor = shadowColor;
    m_nShadowX = std::clamp<int>(shadowX, -kMaxShadowOffset, kMaxShadowOffset);
    m_nShadowY = std::clamp<int>(shadowY, -kMaxShadowOffset, kMaxShadowOffset);
    m_bAntialias = antialias != 0;
    m_nBlur = std::clamp<int>(blur, 0, kMaxBlur);
}

void TextObject::Store(CArchive& ar) const
{
    auto flag = [](bool b) { return quint8(b ? 1 : 0); };
    ar << m_strText << m_strFace << qint32(m_nSize) << qint32(m_color) << flag(m_bBold) << flag(m_bItalic)
       << flag(m_bUnderline) << qint32(m_nAlign) << qint32(m_nOpacity) << qint32(m_nShadowOpacity)
       << flag(m_bShadow) << qint32(m_shadowColor) << qint32(m_nShadowX) << qint32(m_nShadowY)
       << flag(m_bAntialias) << qint32(m_nBlur);
}

void TextObject::Reset()
{
    m_strText = QStringLiteral("Text");
    m_strFace = QStringLiteral("Arial");
    m_nSize = 28;
    m_color = 0xFF0000;
    m_bBold = false;
    m_bItalic = false;
    m_bUnderline = false;
    m_nAlign = 0;
    m_nOpacity = 255;
    m_bShadow = false;
    m_nShadowOpacity = 255;
    m_shadowColor = 0xC8C8C8;
    m_nShadowX = 3;
    m_nShadowY = 3;
    m_nBlur = 0;
    m_bAntialias = true;
    Update();
    // The defaults draw in no time. Drawn now, they are also the first text
    // the process draws, which has other edges than every later one (Qt
    // 6.4): never a converted file's.
    EnsurePictures();
}
