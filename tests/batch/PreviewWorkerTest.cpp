#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "batch/CTolvaneDoc.h"
#include "batch/PreviewWorker.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/MarginFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/support/BatchUiFixtures.h"
#include "framework/ImageLibraryStop.h"
#include "common/ImageHelpers.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

using namespace batchui;

namespace {

// A filter that always fails, as a damaged frame picture or an exhausted
// resource limit makes a real one fail.
class FailingFilter : public Filter
{
public:
    FailingFilter() : Filter("Broken") { m_bEnabled = true; }
    void Apply(Magick::Image&) override { throw Magick::ErrorResourceLimit("out of pixels"); }
    std::unique_ptr<Filter> Clone() const override { return std::make_unique<FailingFilter>(); }
};

// A filter that holds its build until the test opens the gate, then works
// through library steps for as long as its thread is not told to stop.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    bool sawStop = false;
    int steps = 0;

    bool Entered()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return entered;
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

class GatedFilter : public Filter
{
public:
    explicit GatedFilter(std::shared_ptr<Gate> gate) : Filter("Gated"), m_gate(std::move(gate))
    {
        m_bEnabled = true;
    }
    void Apply(Magick::Image&) override
    {
        std::unique_lock<std::mutex> lock(m_gate->mutex);
        m_gate->entered = true;
        m_gate->changed.notify_all();
        m_gate->changed.wait(lock, [this] { return m_gate->open; });
        lock.unlock();
        // Seconds of work unless the library's monitor ends it; a stopped
        // step may also throw.
        int steps = 0;
        try {
            Magick::Image work(Magick::Geometry(800, 800), Magick::Color("gray"));
            work.classType(Magick::DirectClass);
            while (!ImageLibraryStop::Requested() && steps < 40) {
                ++steps;
                work.blur(0, 4);
            }
        } catch (const Magick::Exception&) {
        }
        lock.lock();
        m_gate->sawStop = ImageLibraryStop::Requested();
        m_gate->steps = steps;
    }
    std::unique_ptr<Filter> Clone() const override { return std::make_unique<GatedFilter>(m_gate); }

private:
    std::shared_ptr<Gate> m_gate;
};

class PreviewWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc.OnNewDocument();
        doc.m_strCurrent = WritePhoto(dir.path(), "photo.png", 320, 240);
        scale = dynamic_cast<ScaleFilter*>(doc.FindFilter("Scale"));
        brightness = dynamic_cast<BrightnessFilter*>(doc.FindFilter("Brightness"));
        margin = dynamic_cast<MarginFilter*>(doc.FindFilter("Margin"));
        ASSERT_TRUE(scale && brightness && margin);
    }

    QImage BuildWith(PreviewCache& cache)
    {
        std::unique_ptr<PreviewRequest> request = PreviewRequest::Take(doc);
        std::unique_ptr<PreviewResult> result = PreviewWorker::Build(*request, cache);
        EXPECT_EQ(result->status, PreviewResult::Ok) << result->message.toStdString();
        return result->image;
    }

    QTemporaryDir dir;
    CTolvaneDoc doc;
    ScaleFilter* scale = nullptr;
    BrightnessFilter* brightness = nullptr;
    MarginFilter* margin = nullptr;
};

} // namespace

// Every step reuses what the cache kept; each picture equals a build from scratch.
TEST_F(PreviewWorkerTest, ReusedStepsGiveTheSamePixelsAsAFullRun)
{
    scale->m_bEnabled = true;
    scale->m_nPercent = 75;
    margin->m_bEnabled = true;
    margin->m_nRadius = 20;
    PreviewCache cache;
    const std::vector<std::function<void()>> steps = {
        [] {},
        [&] { brightness->m_bEnabled = true, brightness->m_nLevel = 1; },
        [&] { brightness->m_nLevel = 2; },
        [&] { brightness->m_nLevel = 3; },
        [&] { scale->m_nPercent = 50; },
        [&] { brightness->m_bEnabled = false; },
        [&] { doc.m_bApplyFilters = false; },
        [&] { doc.m_bApplyFilters = true; },
        [&] { margin->m_nRadius = 0; },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        const QImage reused = BuildWith(cache);
        PreviewCache fresh;
        const QImage full = BuildWith(fresh);
        ASSERT_FALSE(full.isNull());
        EXPECT_EQ(reused, full) << "step " << i;
    }
    EXPECT_EQ(BuildWith(cache).width(), 160 + 2 * margin->m_rectMargins.left);
}

TEST_F(PreviewWorkerTest, ChangedFileIsReadAgain)
{
    PreviewCache cache;
    EXPECT_EQ(BuildWith(cache).size(), QSize(320, 240));
    WritePhoto(dir.path(), "photo.png", 200, 100);
    EXPECT_EQ(BuildWith(cache).size(), QSize(200, 100));
}

TEST_F(PreviewWorkerTest, FailingFilterShowsThePhotoUnfilteredAndNamesIt)
{
    brightness->m_bEnabled = true;
    brightness->m_nLevel = 5;
    std::unique_ptr<PreviewRequest> request = PreviewRequest::Take(doc);
    request->filters.insert(request->filters.begin() + 1, std::make_unique<FailingFilter>());
    PreviewCache cache;
    std::unique_ptr<PreviewResult> result = PreviewWorker::Build(*request, cache);
    EXPECT_EQ(result->status, PreviewResult::FilterFailed);
    // The library's own words go to the log only.
    EXPECT_EQ(result->message, QStringLiteral("Filter Broken failed."));

    brightness->m_bEnabled = false;
    PreviewCache fresh;
    EXPECT_EQ(result->image, BuildWith(fresh)); // the unfiltered photo
}

TEST_F(PreviewWorkerTest, TooLargeAMarginIsToldInTheProgramsWords)
{
    margin->m_bEnabled = true;
    margin->m_rectMargins = CRect(16384, 16384, 16384, 16384);
    PreviewCache cache;
    std::unique_ptr<PreviewResult> result = PreviewWorker::Build(*PreviewRequest::Take(doc), cache);
    EXPECT_EQ(result->status, PreviewResult::FilterFailed);
    EXPECT_EQ(result->message, QStringLiteral("The margin makes the picture too large: 33088 x 33008 pixels, "
                                              "more than a picture may have."));
    EXPECT_EQ(result->image.size(), QSize(320, 240)); // the photo unfiltered
}

TEST_F(PreviewWorkerTest, TransparentPartsShowTheGround)
{
    Magick::Image image(Magick::Geometry(40, 30), Magick::Color("transparent"));
    image.matte(true);
    const QString path = dir.filePath("clear.png");
    image.write(path.toStdString());
    doc.m_strCurrent = path;
    PreviewCache cache;
    const QImage shown = BuildWith(cache);
    ASSERT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(shown.pixel(20, 15), qRgb(190, 190, 190));
}

TEST_F(PreviewWorkerTest, RequestsMeanwhileCoalesceIntoTheNewest)
{
    std::vector<std::uint64_t> seen;
    PreviewWorker worker([&](std::unique_ptr<PreviewResult> r) { seen.push_back(r->generation); });
    for (std::uint64_t g = 1; g <= 5; ++g) {
        std::unique_ptr<PreviewRequest> request = PreviewRequest::Take(doc);
        request->generation = g;
        worker.Request(std::move(request));
    }
    EXPECT_TRUE(worker.IsBusy());
    ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy(); }));
    ASSERT_FALSE(seen.empty());
    EXPECT_LE(seen.size(), 2u); // the first may have started; the rest became one
    EXPECT_EQ(seen.back(), 5u);
}

// A build replaced by a newer request is stopped inside the library and
// nothing of it is handed over; the newer one is built.
TEST_F(PreviewWorkerTest, ReplacedBuildIsStoppedAndNeverShown)
{
    struct Seen
    {
        std::uint64_t generation;
        PreviewResult::Status status;
        bool hasImage;
    };
    std::vector<Seen> seen;
    PreviewWorker worker(
        [&](std::unique_ptr<PreviewResult> r) { seen.push_back({r->generation, r->status, !r->image.isNull()}); });
    auto gate = std::make_shared<Gate>();
    std::unique_ptr<PreviewRequest> first = PreviewRequest::Take(doc);
    first->filters.insert(first->filters.begin(), std::make_unique<GatedFilter>(gate));
    first->generation = 1;
    worker.Request(std::move(first));
    ASSERT_TRUE(support::WaitFor([&] { return gate->Entered(); }));

    std::unique_ptr<PreviewRequest> second = PreviewRequest::Take(doc);
    second->generation = 2;
    worker.Request(std::move(second));
    gate->Open();
    ASSERT_TRUE(support::WaitFor([&] { return !worker.IsBusy(); }));

    EXPECT_TRUE(gate->sawStop);
    EXPECT_LE(gate->steps, 1); // the first step already ended early
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].generation, 2u);
    EXPECT_EQ(seen[0].status, PreviewResult::Ok);
    EXPECT_TRUE(seen[0].hasImage);
}

// A stopped build leaves the cache as a full build would: the next build
// from it gives the same pixels as one from scratch.
TEST_F(PreviewWorkerTest, StoppedBuildKeepsNothingHalfDone)
{
    brightness->m_bEnabled = true;
    brightness->m_nLevel = 3;
    PreviewCache cache;
    BuildWith(cache);
    const std::atomic<bool> stop{true};
    brightness->m_nLevel = 4;
    std::unique_ptr<PreviewRequest> request = PreviewRequest::Take(doc);
    EXPECT_EQ(PreviewWorker::Build(*request, cache, {nullptr, &stop})->status, PreviewResult::Abandoned);
    doc.m_strCurrent = WritePhoto(dir.path(), "other.png", 200, 100);
    request = PreviewRequest::Take(doc);
    EXPECT_EQ(PreviewWorker::Build(*request, cache, {&stop, &stop})->status, PreviewResult::Abandoned);

    doc.m_strCurrent = dir.filePath("photo.png");
    PreviewCache fresh;
    EXPECT_EQ(BuildWith(cache), BuildWith(fresh));
}

namespace {

// The largest difference of one channel between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

struct BudgetCase
{
    const char* name;
    bool brightness;
    bool margin; // margin and scale change the size: the photo is read whole
    int scalePercent;
    QSize full; // the filtered picture's size
};

class PreviewBudgetTest : public PreviewWorkerTest, public testing::WithParamInterface<BudgetCase>
{
};

} // namespace

// A photo within the budget, the edge included, is previewed exactly as
// always: at its own size, the same pixels.
TEST_F(PreviewWorkerTest, PhotoWithinTheBudgetKeepsItsOwnSize)
{
    brightness->m_bEnabled = true;
    brightness->m_nLevel = 2;
    PreviewCache plainCache;
    const QImage plain = BuildWith(plainCache);
    support::ScopedHook budget(&PreviewWorker::SetPixelBudgetForTesting, qint64(320) * 240);
    PreviewCache cache;
    const QImage atEdge = BuildWith(cache);
    EXPECT_EQ(atEdge.size(), QSize(320, 240));
    EXPECT_EQ(atEdge, plain);
}

// Over the budget the preview is a copy of the size it is shown at, laid
// out at the filtered picture's own size, and it looks as the plain build
// reduced to that size does; nothing of the whole photo stays in the cache.
TEST_P(PreviewBudgetTest, OverTheBudgetIsBuiltAtTheShownSize)
{
    const BudgetCase& c = GetParam();
    brightness->m_bEnabled = c.brightness;
    brightness->m_nLevel = 3;
    margin->m_bEnabled = c.margin;
    margin->m_rectMargins = CRect(10, 10, 10, 10);
    scale->m_bEnabled = c.scalePercent > 0;
    scale->m_nPercent = c.scalePercent;
    support::ScopedHook budget(&PreviewWorker::SetPixelBudgetForTesting, qint64(100) * 100);
    PreviewCache cache;
    std::unique_ptr<PreviewRequest> request = PreviewRequest::Take(doc);
    const std::unique_ptr<PreviewResult> result = PreviewWorker::Build(*request, cache);
    ASSERT_EQ(result->status, PreviewResult::Ok);
    const QSize full = c.full;
    EXPECT_EQ(result->fullSize, full);
    const QSize shown = PreviewWorker::ShownSize(full);
    if (qint64(full.width()) * full.height() > 100 * 100)
        EXPECT_LE(qint64(shown.width()) * shown.height(), 100 * 100 / 4);
    else
        EXPECT_EQ(shown, full);
    EXPECT_EQ(result->image.size(), shown);

    // The plain path: the whole photo filtered, then reduced.
    Magick::Image whole;
    ASSERT_TRUE(LoadImageFile(whole, doc.m_strCurrent));
    doc.ApplyFilters(whole);
    Magick::Geometry exact(unsigned(shown.width()), unsigned(shown.height()));
    exact.aspect(true);
    whole.scale(exact);
    whole.matte(false);
    QImage expected = ImageToHBitmap(whole, false);
    expected.reinterpretAsFormat(QImage::Format_RGB32);
    EXPECT_LE(LargestDifference(result->image, expected), 12);

    if (c.margin || c.scalePercent > 0) {
        EXPECT_FALSE(cache.photo.has_value());
    } else {
        ASSERT_TRUE(cache.photo.has_value());
        EXPECT_LE(cache.photo->columns(), unsigned(shown.width()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewBudgetTest,
                         testing::Values(BudgetCase{"unfiltered", false, false, 0, {320, 240}},
                                         BudgetCase{"tone_filter", true, false, 0, {320, 240}},
                                         BudgetCase{"margin_reads_whole", true, true, 0, {340, 260}},
                                         BudgetCase{"scaled_within_the_budget", false, false, 25, {80, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });
