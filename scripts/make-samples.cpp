// Draws the sample frame pictures, frame definitions and backgrounds into data/.
// Every texture is procedural (value noise and shading), so nothing is taken from elsewhere.
// Built and run by make-samples.sh; output is deterministic.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <Magick++.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A colour with channels nominally 0..1. Shading may push them outside that range, and they are
// clamped only in ToImage. Alpha defaults to opaque, so three-value initialisers such as {0.36,
// 0.21, 0.10} are opaque.
struct Rgba
{
    double r = 0, g = 0, b = 0, a = 1;
};

// Blends all four channels linearly: t = 0 gives p and t = 1 gives q. t is not clamped, so callers
// keep it in range.
Rgba Mix(const Rgba& p, const Rgba& q, double t)
{
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// Scales only the colour channels. Alpha is left alone, so darkening a transparent pixel keeps it
// transparent.
Rgba Scale(const Rgba& p, double f)
{
    return {p.r * f, p.g * f, p.b * f, p.a};
}

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// A Hermite ease between e0 and e1. e0 may be larger than e1 for a falling edge: SmoothStep(0.6,
// -0.6, d) is 1 for d <= -0.6, 0.5 at d = 0 and 0 for d >= 0.6.
double SmoothStep(double e0, double e1, double x)
{
    double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A row-major buffer of w*h pixels, transparent black unless told otherwise; at(x, y) indexes y*w
// + x.
struct Picture
{
    int w, h;
    std::vector<Rgba> px;
    Picture(int width, int height, Rgba fill = {0, 0, 0, 0}) : w(width), h(height), px(width * height, fill)
    {
    }
    Rgba& at(int x, int y) { return px[y * w + x]; }
};

std::uint32_t Hash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps modulo 2^32, so negative coordinates hash fine. The result depends
    // only on x, y and seed, which keeps every run's output the same.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double Rand01(int x, int y, int seed)
{
    // Keeps the low 24 bits and divides by their maximum, giving values from 0 to 1 inclusive in
    // steps of 1/16777215.
    return (Hash(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF);
}

// A modulo that never goes negative: Wrap(-1, 5) is 4. A period of 0 or less returns v unchanged,
// which means no tiling.
int Wrap(int v, int period)
{
    if (period <= 0)
        return v;
    v %= period;
    return v < 0 ? v + period : v;
}

// Value noise on a unit lattice; periodX/periodY (lattice cells, 0 = none) make it tile.
double Noise(double x, double y, int seed, int periodX = 0, int periodY = 0)
{
    // floor rather than truncation, so x = -0.3 falls in cell -1 with fraction 0.7.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    // Smoothstep fades of the fractions: the slope is zero at lattice points, so neighbouring
    // cells join without creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Corners are wrapped before hashing. With periodX = 4, the corner at x = 4 hashes like x = 0,
    // so the noise repeats every 4 units.
    auto v = [&](int dx, int dy) { return Rand01(Wrap(x0 + dx, periodX), Wrap(y0 + dy, periodY), seed); };
    // A bilinear blend: along x on the lower and upper rows, then between the two rows along y.
    double a = v(0, 0) + (v(1, 0) - v(0, 0)) * fx;
    double b = v(0, 1) + (v(1, 1) - v(0, 1)) * fx;
    return a + (b - a) * fy;
}

double Fbm(double x, double y, int octaves, int seed, int periodX = 0, int periodY = 0)
{
    double sum = 0, amp = 0.5, norm = 0;
    // Each octave doubles the frequency and halves the amplitude. Doubling the periods too keeps a
    // tiling octave tiling on the finer lattice. The seed moves by 17 per octave, so the octaves
    // differ.
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(x, y, seed + i * 17, periodX, periodY);
        norm += amp;
        x *= 2;
        y *= 2;
        periodX *= 2;
        periodY *= 2;
        amp *= 0.5;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1. For example, 3 octaves sum 0.5 +
    // 0.25 + 0.125 = 0.875.
    return sum / norm;
}

// Packs interleaved 8-bit RGB or RGBA bytes, each channel clamped to 0..1, scaled by 255 and
// rounded. Without alpha, the alpha channel is dropped entirely.
Magick::Image ToImage(const Picture& p, bool alpha)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(p.px.size() * 4);
    for (const Rgba& c : p.px) {
        bytes.push_back(static_cast<unsigned char>(std::lround(Clamp01(c.r) * 255)));
        bytes.push_back(static_cast<unsigned char>(std::lround(Clamp01(c.g) * 255)));
        bytes.push_back(static_cast<unsigned char>(std::lround(Clamp01(c.b) * 255)));
        if (alpha)
            bytes.push_back(static_cast<unsigned char>(std::lround(Clamp01(c.a) * 255)));
    }
    Magick::Image img;
    img.read(p.w, p.h, alpha ? "RGBA" : "RGB", Magick::CharPixel, bytes.data());
    img.depth(8);
    return img;
}

// A picture file with the four-byte prefix the program skips.
void WriteBif(const Picture& p, const std::string& path, bool alpha)
{
    // Frames keep their transparency as lossless PNG; backgrounds, which have no alpha, go out as
    // JPEG at quality 90.
    Magick::Image img = ToImage(p, alpha);
    if (alpha) {
        img.magick("PNG");
    } else {
        img.magick("JPEG");
        img.quality(90);
    }
    Magick::Blob blob;
    img.write(&blob);
    std::ofstream out(path, std::ios::binary);
    out.write("DRVK", 4);
    out.write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
    // One check after both writes covers a failed open as well as a failed write, because a stream
    // that fails stays failed.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode writes the \r\n line ends of the definition texts unchanged on every platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// --- mouldings -------------------------------------------------------------------------------

// Where a pixel of a square-cornered moulding of thickness t lies: across is the distance from
// the outer edge, along the position along its side; inward is the unit vector towards the
// centre, seam the distance to the mitre diagonal.
struct MouldingPoint
{
    double across, along, seam;
    double inX, inY;
    bool inside;
};

// dl, dt, dr and db are the distances from the pixel centre to the left, top, right and bottom
// edges; the smallest picks the side the pixel belongs to.
MouldingPoint Locate(int x, int y, int w, int h, int t)
{
    double dl = x + 0.5, dt = y + 0.5, dr = w - x - 0.5, db = h - y - 0.5;
    double m = std::min({dl, dt, dr, db});
    MouldingPoint p{};
    // inside means at least t from every edge, that is, in the picture opening.
    p.inside = m >= t;
    std::vector<double> d = {dt, db, dl, dr};
    std::sort(d.begin(), d.end());
    // The seam is the gap between the two smallest distances, zero on the mitre diagonal. For
    // example, pixel (3, 5) of a 240 square has dl = 3.5 and dt = 5.5, so seam = 2.
    p.seam = d[1] - d[0];
    p.across = m;
    // Ties resolve top, bottom, left, right in that order, so a pixel exactly on a diagonal joins
    // the top or bottom side. inX and inY stay zero except along the chosen axis.
    if (m == dt) {
        p.along = x;
        p.inY = 1;
    } else if (m == db) {
        p.along = x;
        p.inY = -1;
    } else if (m == dl) {
        p.along = y;
        p.inX = 1;
    } else {
        p.along = y;
        p.inX = -1;
    }
    return p;
}

// Lambert shading of a moulding profile height(across) lit from the upper left.
double Shade(const MouldingPoint& p, double slope)
{
    // The normal leans away from the inward direction by the profile's slope. With slope 0 the
    // normal is (0, 0, 1) and the result is 0.58. The light vector has nearly unit length and
    // points up and left in image coordinates, where y grows downward. Faces turned away clamp to
    // 0.
    double nx = -slope * p.inX, ny = -slope * p.inY, nz = 1;
    double n = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double lx = -0.55, ly = -0.6, lz = 0.58;
    return std::max(0.0, (nx * lx + ny * ly + nz * lz) / n);
}

template <class Profile> double Slope(Profile profile, double across)
{
    // A central difference over one pixel: the height change per pixel of across, positive where
    // the profile rises towards the centre.
    return (profile(across + 0.5) - profile(across - 0.5));
}

// --- frames ----------------------------------------------------------------------------------

void DrawOak(const std::string& dir)
{
    // A 240-pixel square with a 40-pixel moulding; tile = 160 is the straight run of each side
    // between its two corners.
    const int s = 240, t = 40, tile = s - 2 * t;
    Picture p(s, s);
    // Height by distance from the outer edge. A rounded lip rises to 5 over 7 pixels, a cove dips
    // to 2 at 17.5, and a step climbs to 7.4 at 32. From there inward the height is 0, so the
    // slope drops sharply at 32.
    auto profile = [](double v) {
        if (v < 7)
            return 5 * std::sin(v / 7 * kPi / 2);
        if (v < 28)
            return 5 - 3 * std::sin((v - 7) / 21 * kPi);
        if (v < 32)
            return 5 + (v - 28) * 0.6;
        return 0.0;
    };
    const Rgba dark{0.36, 0.21, 0.10}, light{0.70, 0.48, 0.26};
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            MouldingPoint m = Locate(x, y, s, s, t);
            if (m.inside) {
                // The opening is painted opaque dark brown, not left transparent.
                p.at(x, y) = {0.12, 0.08, 0.05, 1};
                continue;
            }
            // The grain repeats every tile length so the tiled edge has no seams.
            double u = m.along - t;
            // The period tile/40 = 4 cells at a scale of 1/40 spans exactly 160 pixels, so the
            // warp repeats with the tile. A period of 0 across means no wrapping across the
            // moulding.
            double warp = 2.5 * Fbm(u / 40.0, m.across / 12.0, 4, 3, tile / 40, 0);
            double ring = 0.5 + 0.5 * std::sin((m.across * 0.55 + warp * 4.0) * 1.3);
            // int(160 * 0.6) = 96 cells at a scale of 0.6 also span 160 pixels, so the fibres
            // repeat with the tile too.
            double fibre = Noise(u * 0.6, m.across * 2.5, 9, int(tile * 0.6), 0);
            // pow(ring, 1.6) narrows the light bands. The weights 0.8 and 0.2 keep the blend
            // factor within 0..1.
            Rgba wood = Mix(dark, light, std::pow(ring, 1.6) * 0.8 + fibre * 0.2);
            double sh = Shade(m, Slope(profile, m.across));
            // Maps shade 0..1 to a factor of 0.45..1.3, so brightly lit faces may exceed 1 and
            // clamp later in ToImage.
            wood = Scale(wood, 0.45 + 0.85 * sh);
            // From across 32 inward, past the step in the profile, the wood is darkened to 35%.
            if (m.across >= 32)
                wood = Scale(wood, 0.35);
            // A thin dark line along the diagonal draws the mitre joint.
            if (m.seam < 0.8)
                wood = Scale(wood, 0.55);
            if (m.across < 1)
                wood = Scale(wood, 0.6);
            p.at(x, y) = wood;
        }
    WriteBif(p, dir + "/oak.bif", true);
    // The corner value 40 matches t, and the blank value 32 matches the across where the darkened
    // inner part begins.
    WriteText(dir + "/oak.psi", "title=Oak Wood\r\n"
                                "frame_file=oak.png\r\n"
                                "frame_type=opaque\r\n"
                                "frame_corner=40 40 40 40\r\n"
                                "frame_blank=32 32 32 32\r\n"
                                "frame_border=tile\r\n");
}

void DrawPolaroid(const std::string& dir)
{
    // 240 by 320. The window is inset 18 pixels at the left, top and right, and 74 at the bottom.
    const int w = 240, h = 320;
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Paper grain shifts each channel by at most about 0.055, mixing broad and fine noise.
            double n = Fbm(x / 30.0, y / 30.0, 3, 21) * 0.04 + Noise(x * 0.9, y * 0.9, 5) * 0.015;
            Rgba paper{0.955 - n, 0.950 - n, 0.925 - n, 1};
            // The integer distance to the nearest edge; the outer two pixel rings are darkened to
            // 82% and 93%.
            int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            if (edge == 0)
                paper = Scale(paper, 0.82);
            else if (edge == 1)
                paper = Scale(paper, 0.93);
            // A faint groove just around the picture window.
            bool inWindow = x >= 18 && x < w - 18 && y >= 18 && y < h - 74;
            // rim is the 2-pixel band just outside the window: 16 to 18 pixels from the sides and
            // top, and 72 to 74 from the bottom.
            bool rim = !inWindow && x >= 16 && x < w - 16 && y >= 16 && y < h - 72;
            // The window is opaque near-black.
            if (inWindow)
                paper = {0.1, 0.1, 0.1, 1};
            else if (rim)
                paper = Scale(paper, 0.9);
            p.at(x, y) = paper;
        }
    WriteBif(p, dir + "/instant.bif", true);
    // The blank values repeat the window insets, with the bottom one last at 74. The corner values
    // of 24 and 80 reach just past them.
    WriteText(dir + "/instant.psi", "title=Instant Print\r\n"
                                    "frame_file=instant.png\r\n"
                                    "frame_type=opaque\r\n"
                                    "frame_corner=24 24 24 80\r\n"
                                    "frame_blank=18 18 18 74\r\n"
                                    "frame_border=stretch\r\n");
}

// Shade below 0.6 blends deep to mid gold, and above it mid to bright. Patina pulls the colour up
// to 35% towards dull brown. shade^12 adds a near-white highlight only near full light: 0.9^12 is
// about 0.28.
Rgba Gold(double shade, double patina)
{
    const Rgba deep{0.42, 0.27, 0.06}, mid{0.80, 0.62, 0.22}, bright{1.0, 0.93, 0.62};
    Rgba c = shade < 0.6 ? Mix(deep, mid, shade / 0.6) : Mix(mid, bright, (shade - 0.6) / 0.4);
    c = Mix(c, Rgba{0.35, 0.25, 0.10}, patina * 0.35);
    double spec = std::pow(shade, 12);
    return Mix(c, Rgba{1, 1, 0.9}, spec * 0.6);
}

void DrawGilt(const std::string& dir)
{
    // s is the square size, t the moulding thickness and c the corner-block size; 300 - 2 * 72 =
    // 156 is the middle piece length used in the definition.
    const int s = 300, t = 48, c = 72;
    Picture p(s, s);
    // An outer bead rises to 6 by 10 and a bevel drops to 2 at 14. A large round then peaks at 7
    // at 26, and a small bead at 4 at 41. Past 44 the height falls half a pixel per pixel.
    auto profile = [](double v) {
        if (v < 10)
            return 6 * std::sin(v / 10 * kPi / 2);
        if (v < 14)
            return 6 - (v - 10);
        if (v < 38)
            return 2 + 5 * std::sin((v - 14) / 24 * kPi);
        if (v < 44)
            return 2 + 2 * std::sin((v - 38) / 6 * kPi);
        return 2 - (v - 44) * 0.5;
    };
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            MouldingPoint m = Locate(x, y, s, s, t);
            // Pixels default to transparent, so the opening shows through.
            Rgba px{0, 0, 0, 0};
            if (!m.inside) {
                // Slopes are damped to 80%, and shade is boosted by 10% before clamping.
                double sh = Shade(m, Slope(profile, m.across) * 0.8);
                double patina = Fbm(x / 25.0, y / 25.0, 3, 41);
                px = Gold(Clamp01(sh * 1.1), patina);
                if (m.seam < 0.7)
                    px = Scale(px, 0.7);
                // The innermost 1.2 pixels of the moulding are darkened to half.
                if (m.across > t - 1.2)
                    px = Scale(px, 0.5);
            }
            // Rosettes on the corner blocks, reaching into the picture a little.
            int cx = x < s / 2 ? 36 : s - 36, cy = y < s / 2 ? 36 : s - 36;
            // Each pixel is measured against the rosette centre of its own quadrant, 36 pixels in
            // from both edges, which is the middle of its 72-pixel corner block.
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy, r = std::hypot(dx, dy);
            bool inCornerBlock = (x < c || x >= s - c) && (y < c || y >= s - c);
            // Eight lobes: the radius swings between 24 and 32 with angle. A rosette therefore
            // reaches from 4 pixels off the outer edges to 68 pixels in, which is 20 past the
            // 48-pixel moulding.
            double petals = 28 + 4 * std::cos(8 * std::atan2(dy, dx));
            if (inCornerBlock && r < petals) {
                // The height of a hemisphere: 1 at the centre and 0 at the petal edge.
                double hgt = std::sqrt(std::max(0.0, 1 - (r / petals) * (r / petals)));
                // Up and left of the centre, lx and ly are positive and the petal comes out
                // brighter, matching the upper-left light; the divisor is kept at least 0.2.
                double lx = -dx / petals, ly = -dy / petals;
                double sh =
                    Clamp01(0.35 + 0.5 * hgt + 0.45 * (lx * 0.6 + ly * 0.7) / std::max(0.2, hgt + 0.2));
                // Within 8 pixels of the centre a boss gets its own shading, brighter towards the
                // upper left.
                if (r < 8)
                    sh = Clamp01(0.9 - r / 16 + (-dx - dy) / 20);
                px = Gold(sh, Fbm(x / 20.0, y / 20.0, 2, 43) * 0.6);
                // 1 inside the petal, fading to 0 over its last 1.5 pixels.
                double edge = SmoothStep(petals, petals - 1.5, r);
                // Over the moulding the rosette stays opaque; over the opening its soft edge sets
                // the alpha.
                px.a = std::max(edge, m.inside ? 0.0 : 1.0);
                if (r > petals - 2)
                    px = Scale(px, 0.65);
            }
            p.at(x, y) = px;
        }
    WriteBif(p, dir + "/gilt.bif", true);
    // Corner pieces of 72 by 72 match c; the middle pieces of 156 by 48 and 48 by 156 are the
    // spans between corners at the moulding's thickness.
    WriteText(dir + "/gilt.psi", "title=Gilded Baroque\r\n"
                                 "frame_file=gilt.png\r\n"
                                 "frame_type=transparent\r\n"
                                 "frame_blank=40 40 40 40\r\n"
                                 "frame_border=stretch\r\n"
                                 "frame_corner_upleft=72 72\r\n"
                                 "frame_corner_upmid=156 48\r\n"
                                 "frame_corner_upright=72 72\r\n"
                                 "frame_corner_ctleft=48 156\r\n"
                                 "frame_corner_ctright=48 156\r\n"
                                 "frame_corner_btleft=72 72\r\n"
                                 "frame_corner_btmid=156 48\r\n"
                                 "frame_corner_btright=72 72\r\n");
}

void DrawSilver(const std::string& dir)
{
    // A 160 square with a 22-pixel moulding.
    const int s = 160, t = 22;
    Picture p(s, s);
    // A single arch up to height 4 across the moulding; across is clamped, so past 22 the height
    // is 0.
    auto profile = [](double v) { return 4 * std::sin(Clamp01(v / 22) * kPi); };
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            MouldingPoint m = Locate(x, y, s, s, t);
            // The opening stays transparent from the picture's default fill.
            if (m.inside)
                continue;
            // Brushed lines run along each side.
            double brush = Noise(m.along * 0.05, m.across * 3.0, 61) * 0.6 +
                           Noise(m.along * 0.3, m.across * 6.0, 62) * 0.4;
            double sh = Shade(m, Slope(profile, m.across));
            // The brush noise runs 60 times faster across than along (3.0 against 0.05), which
            // gives streaks along each side. sh^10 adds a sharp highlight, and the grey level may
            // exceed 1 until it is clamped.
            double g = 0.45 + 0.45 * sh + 0.12 * (brush - 0.5) + 0.3 * std::pow(sh, 10);
            // A slight cool tint: blue is 6% above red.
            Rgba c{g * 0.97, g * 0.99, g * 1.03, 1};
            // Dark lines at the mitre, at the outer edge and at the inner edge.
            if (m.seam < 0.7 || m.across < 1 || m.across > t - 1)
                c = Scale(c, 0.6);
            p.at(x, y) = c;
        }
    WriteBif(p, dir + "/silver.bif", true);
    WriteText(dir + "/silver.psi", "title=Brushed Silver\r\n"
                                   "frame_file=silver.png\r\n"
                                   "frame_type=transparent\r\n"
                                   "frame_corner=22 22 22 22\r\n"
                                   "frame_blank=16 16 16 16\r\n"
                                   "frame_border=stretch\r\n");
}

void DrawFilmStrip(const std::string& dir)
{
    // Sprocket holes repeat every 24 pixels; the edge pieces are whole periods long.
    const int s = 240, band = 40, side = 10, pitch = 24;
    // With s = 240 a band holds exactly 10 holes, and the 192-pixel middle piece of the definition
    // holds 8.
    Picture p(s, s);
    const Rgba base{0.10, 0.075, 0.05, 1};
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            bool inBand = y < band || y >= s - band;
            bool inSide = x < side || x >= s - side;
            // The centre is left transparent.
            if (!inBand && !inSide)
                continue;
            double n = Noise(x * 0.15, y * 0.15, 71, 0, 0) * 0.03;
            // Film alpha of 0.97 leaves the strip slightly see-through.
            Rgba c{base.r + n, base.g + n, base.b + n, 0.97};
            if (inBand) {
                // yy mirrors the bottom band, so both bands use the distance from their outer
                // edge.
                int yy = y < band ? y : s - 1 - y;
                // hx runs from -11.5 to 11.5 around the hole centre of each 24-pixel period; hy is
                // 0 in the middle of the 40-pixel band.
                double hx = std::fmod(x, double(pitch)) + 0.5 - pitch / 2.0;
                double hy = yy + 0.5 - 20.0;
                // Rounded rectangle 12 x 16 with radius 3.
                double qx = std::max(std::abs(hx) - 3.0, 0.0), qy = std::max(std::abs(hy) - 5.0, 0.0);
                // Clamping to an inner rectangle of 6 by 10 and subtracting radius 3 gives the
                // signed distance d, negative inside the hole.
                double d = std::hypot(qx, qy) - 3.0;
                // 1 well inside the hole and 0 well outside it, blended over 0.6 pixels either
                // side of the outline.
                double hole = SmoothStep(0.6, -0.6, d);
                c.a *= 1 - hole;
                // A lighter rim 1.2 pixels wide just outside each hole.
                if (d > 0 && d < 1.2)
                    c = Mix(c, Rgba{0.25, 0.2, 0.14, c.a}, 0.6);
                // Edge print marks between some holes.
                if (yy >= 33 && yy < 36 && x % (pitch * 4) < 8)
                    c = Mix(c, Rgba{0.85, 0.55, 0.2, c.a}, 0.8);
            }
            p.at(x, y) = c;
        }
    WriteBif(p, dir + "/filmstrip.bif", true);
    // The blank values 10 and 40 are the side strips and bands; the corner pieces of 24 by 40 hold
    // one hole period each.
    WriteText(dir + "/filmstrip.psi", "title=Film Strip\r\n"
                                      "frame_file=filmstrip.png\r\n"
                                      "frame_type=transparent\r\n"
                                      "frame_blank=10 40 10 40\r\n"
                                      "frame_border=tile\r\n"
                                      "frame_corner_upleft=24 40\r\n"
                                      "frame_corner_upmid=192 40\r\n"
                                      "frame_corner_upright=24 40\r\n"
                                      "frame_corner_ctleft=10 160\r\n"
                                      "frame_corner_ctright=10 160\r\n"
                                      "frame_corner_btleft=24 40\r\n"
                                      "frame_corner_btmid=192 40\r\n"
                                      "frame_corner_btright=24 40\r\n");
}

void DrawDeckledPaper(const std::string& dir)
{
    // 480 by 360 paper with a window inset 30 pixels on every side.
    const int w = 480, h = 360, inset = 30;
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dl = x, dt = y, dr = w - 1 - x, db = h - 1 - y;
            int d = std::min({dl, dt, dr, db});
            // along runs x on the top and bottom edges and y + 1000 on the sides, so the sides
            // draw different noise from the top.
            double along = (d == dt || d == db) ? x : y + 1000;
            // The second coordinate, 0 for top and right and 50 for bottom and left, makes
            // opposite edges tear differently. The tear line lies 3 to 10 pixels in.
            double deckle = 3 + 7 * Fbm(along / 9.0, (d == dt || d == dr) ? 0.0 : 50.0, 4, 81);
            // Alpha rises from 0 to 1 over 2.4 pixels around the tear line, so paper outside it is
            // transparent.
            double alpha = SmoothStep(deckle - 1.2, deckle + 1.2, d + 0.5);
            double fibres = Fbm(x / 6.0, y / 6.0, 3, 83);
            Rgba paper{0.97 - fibres * 0.05, 0.95 - fibres * 0.05, 0.89 - fibres * 0.06, alpha};
            // Torn fibres are lighter and thinner towards the edge.
            if (d < deckle + 3)
                paper = Mix(paper, Rgba{1, 1, 0.97, paper.a}, 0.4);
            // Signed distances to the window's edges; wd >= 0 means the pixel is inside the
            // window.
            int wl = x - inset, wt = y - inset, wr = w - inset - 1 - x, wb = h - inset - 1 - y;
            int wd = std::min({wl, wt, wr, wb});
            // Inside the window the pixel is transparent except for a shadow within 8 pixels of
            // the top and left. For example, wl = 4 gives 0.35 * 0.5 = 0.175 black.
            if (wd >= 0) {
                // The window, with the paper's shadow falling into it from the upper left.
                double shadow = 0;
                if (wl < 8)
                    shadow = std::max(shadow, 0.35 * (1 - wl / 8.0));
                if (wt < 8)
                    shadow = std::max(shadow, 0.35 * (1 - wt / 8.0));
                paper = {0, 0, 0, shadow};
            } else if (wd >= -3) {
                // A bevelled cut, lit on the lower and right sides.
                bool lit = std::min(wr, wb) > std::min(wl, wt);
                // The 3-pixel bevel, wd from -3 to -1, is light where the pixel is nearer the
                // window's top or left edge than its bottom or right, and shaded otherwise.
                paper = lit ? Rgba{1, 0.99, 0.95, 1} : Rgba{0.8, 0.77, 0.7, 1};
            }
            p.at(x, y) = paper;
        }
    WriteBif(p, dir + "/deckled.bif", true);
    WriteText(dir + "/deckled.psi", "title=Deckled Paper\r\n"
                                    "frame_file=deckled.png\r\n"
                                    "frame_type=transparent_resize\r\n"
                                    "frame_blank=24 24 24 24\r\n");
}

void DrawSnowfall(const std::string& dir)
{
    // A 160-pixel tile of white flakes on transparency.
    const int s = 160;
    Picture p(s, s);
    // Alpha is gathered separately so each flake can combine with the ones before it.
    std::vector<double> alpha(s * s, 0.0);
    // 34 flakes at positions from fixed hashes with seed 91, so the pattern is the same on every
    // run.
    for (int i = 0; i < 34; ++i) {
        double cx = Rand01(i, 1, 91) * s, cy = Rand01(i, 2, 91) * s;
        // Radius 1.2 to 4.4; squaring the random value favours small flakes.
        double radius = 1.2 + 3.2 * std::pow(Rand01(i, 3, 91), 2);
        double strength = 0.45 + 0.5 * Rand01(i, 4, 91);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                // Distances wrap so the tile repeats without seams.
                double dx = std::abs(x + 0.5 - cx), dy = std::abs(y + 0.5 - cy);
                // Taking the shorter way around the tile makes a flake near one edge continue on
                // the opposite edge.
                dx = std::min(dx, s - dx);
                dy = std::min(dy, s - dy);
                double r = std::hypot(dx, dy);
                // Full strength within 0.3 times the radius, zero from radius + 1 outward.
                double a = strength * SmoothStep(radius + 1.0, radius * 0.3, r);
                // Flakes combine as 1 - (1 - a)(1 - b): two at 0.5 give 0.75, never more than 1.
                alpha[y * s + x] = 1 - (1 - alpha[y * s + x]) * (1 - a);
            }
    }
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            p.at(x, y) = {1, 1, 1, alpha[y * s + x]};
    WriteBif(p, dir + "/snowfall.bif", true);
    WriteText(dir + "/snowfall.psi", "title=Snowfall\r\n"
                                     "frame_file=snowfall.png\r\n"
                                     "frame_type=transparent_tile\r\n"
                                     "frame_blank=0 0 0 0\r\n");
}

// --- backgrounds -----------------------------------------------------------------------------

constexpr int kBgW = 1024, kBgH = 768;

// 1 at the centre, falling to 1 - strength at the corners, where dx² + dy² = 0.5 doubles to 1.
// Strength 0.35 leaves the corners at 0.65 and the middle of each edge at 0.825.
double Vignette(int x, int y, double strength)
{
    double dx = (x + 0.5) / kBgW - 0.5, dy = (y + 0.5) / kBgH - 0.5;
    return 1 - strength * (dx * dx + dy * dy) * 2;
}

// Fills a 1024 by 768 picture from colour(x, y) and writes it without alpha, as JPEG.
template <class Fn> void Background(const std::string& path, Fn colour)
{
    Picture p(kBgW, kBgH);
    for (int y = 0; y < kBgH; ++y)
        for (int x = 0; x < kBgW; ++x)
            p.at(x, y) = colour(x, y);
    WriteBif(p, path, false);
}

void DrawBackgrounds(const std::string& dir)
{
    Background(dir + "/linen.bif", [](int x, int y) {
        // Threads about 3 pixels apart (2π / 2.1), with noise jittering their phase; warp times
        // weft peaks where threads cross.
        double warp = 0.5 + 0.5 * std::sin(x * 2.1 + Noise(x * 0.02, y * 0.5, 101) * 3);
        double weft = 0.5 + 0.5 * std::sin(y * 2.1 + Noise(x * 0.5, y * 0.02, 102) * 3);
        double slub = Noise(x * 0.03, y * 0.9, 103) * 0.5 + Noise(x * 0.9, y * 0.03, 104) * 0.5;
        // warp * weft averages about 0.25, so subtracting it centres the weave around 0.86.
        double v = 0.86 + 0.05 * (warp * weft - 0.25) + 0.06 * (slub - 0.5);
        v *= Vignette(x, y, 0.35);
        return Rgba{v, v * 0.955, v * 0.87};
    });
    Background(dir + "/cork.bif", [](int x, int y) {
        double big = Fbm(x / 60.0, y / 60.0, 3, 111);
        double grain = Fbm(x / 3.0, y / 3.0, 2, 112);
        // Specks darken 2-by-2 blocks to 65% where the hash exceeds 0.93, about 7% of them.
        double speck = Rand01(x / 2, y / 2, 113) > 0.93 ? 0.65 : 1.0;
        Rgba c = Mix(Rgba{0.48, 0.31, 0.17}, Rgba{0.78, 0.58, 0.37}, Clamp01(big * 0.6 + grain * 0.6 - 0.1));
        return Scale(c, speck * Vignette(x, y, 0.4));
    });
    Background(dir + "/slate.bif", [](int x, int y) {
        // The layer noise is twice as stretched horizontally as vertically, which gives flat
        // strata; the colour is tinted towards blue.
        double layer = Fbm(x / 180.0, y / 90.0, 5, 121);
        double fine = Noise(x * 0.7, y * 0.7, 122);
        double v = 0.15 + 0.1 * layer + 0.025 * fine;
        v *= Vignette(x, y, 0.6);
        return Rgba{v * 0.92, v * 1.0, v * 1.12};
    });
    Background(dir + "/sky.bif", [](int x, int y) {
        double t = double(y) / kBgH;
        // From deep blue at the top to pale blue at the bottom.
        Rgba sky = Mix(Rgba{0.22, 0.48, 0.84}, Rgba{0.70, 0.85, 0.98}, t);
        double cloud = Fbm(x / 220.0, y / 120.0, 6, 131);
        // No cloud below a noise value of 0.48, full cloud by 0.75; the denser parts shade towards
        // grey, and clouds cover at most 95%.
        double amount = SmoothStep(0.48, 0.75, cloud);
        Rgba white = Mix(Rgba{1, 1, 1}, Rgba{0.78, 0.82, 0.9}, SmoothStep(0.6, 0.9, cloud) * 0.6);
        return Mix(sky, white, amount * 0.95);
    });
    Background(dir + "/planks.bif", [](int x, int y) {
        const int plank = 128;
        int row = y / plank;
        // Each 128-pixel row gets its own offset of 0 to 699, so the seams every 700 pixels are
        // staggered from row to row.
        int offset = int(Rand01(row, 0, 141) * 700);
        int seam = (x + offset) % 700;
        double v = y % plank;
        double warp = Fbm((x + offset) / 90.0, v / 30.0, 4, 142 + row);
        double ring = 0.5 + 0.5 * std::sin((v * 0.22 + warp * 9));
        Rgba wood = Mix(Rgba{0.42, 0.26, 0.14}, Rgba{0.66, 0.45, 0.26},
                        ring * 0.7 + Noise(x * 0.4, v * 3, 149) * 0.3);
        wood = Scale(wood, 0.85 + 0.3 * Rand01(row, 1, 141));
        // Dark lines mark rows 0, 1 and 127 of each plank and 2 pixels at each seam.
        if (v < 2 || v > plank - 2 || seam < 2)
            wood = Scale(wood, 0.35);
        return Scale(wood, Vignette(x, y, 0.45));
    });
    Background(dir + "/sunset.bif", [](int x, int y) {
        double t = double(y) / kBgH;
        // Three stops: violet at the top, rose at mid-height and orange at the bottom.
        Rgba c = t < 0.5 ? Mix(Rgba{0.18, 0.08, 0.30}, Rgba{0.80, 0.25, 0.35}, t / 0.5)
                         : Mix(Rgba{0.80, 0.25, 0.35}, Rgba{1.0, 0.68, 0.32}, (t - 0.5) / 0.5);
        // 28 soft discs of radius 20 to 80, each blending 16% towards warm white with a 3-pixel
        // soft edge.
        for (int i = 0; i < 28; ++i) {
            double bx = Rand01(i, 1, 151) * kBgW, by = Rand01(i, 2, 151) * kBgH;
            double br = 20 + 60 * Rand01(i, 3, 151);
            double d = std::hypot(x - bx, y - by);
            double a = 0.16 * SmoothStep(br, br - 3, d);
            c = Mix(c, Rgba{1, 0.9, 0.75}, a);
        }
        return c;
    });
    Background(dir + "/marble.bif", [](int x, int y) {
        double turb = Fbm(x / 260.0, y / 260.0, 6, 161);
        // abs(sin) is near 0 along slanted lines that turbulence bends.
        double vein = std::abs(std::sin(x * 0.004 + y * 0.007 + turb * 5));
        double soft = std::abs(std::sin(x * 0.002 - y * 0.003 + Fbm(x / 300.0, y / 300.0, 5, 163) * 4));
        double cloud = Fbm(x / 80.0, y / 80.0, 4, 162);
        // pow(1 - vein, 18) matters only close to those lines: vein = 0.1 gives about 0.15, so the
        // veins stay thin.
        double v = 0.94 - 0.05 * cloud - 0.22 * std::pow(1 - vein, 18) - 0.07 * std::pow(1 - soft, 4);
        return Rgba{v, v * 0.985, v * 0.965};
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the data folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples DATA_DIR\n");
        return 2;
    }
    Magick::InitializeMagick(argv[0]);
    std::string data = argv[1];
    try {
        // The frame and background folders under DATA_DIR must already exist. The writes do not
        // create them, and a failed open throws from WriteBif or WriteText.
        const std::string frames = data + "/frame";
        DrawOak(frames);
        DrawPolaroid(frames);
        DrawGilt(frames);
        DrawSilver(frames);
        DrawFilmStrip(frames);
        DrawDeckledPaper(frames);
        DrawSnowfall(frames);
        DrawBackgrounds(data + "/background");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
