// A game model's heights laid out while its picture is still decoding: the other thread takes
// each band of rows as it is told it, straight from the grey levels into the simplifier's blocks.
#include "model3do/limits.h"
#include "parallel/parallel.h"
#include "terrain/game_terrain.h"
#include "terrain/picture_terrain.h"
#include "terrain/simplify.h"
#include "terrain/triangle_scan.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <span>

namespace grondel {
namespace {

// Smaller pictures decode in a few milliseconds: laying them out beside gains less than waking
// the other thread costs, and when it shares a processor with the decoding, it slows it.
constexpr std::int64_t kLaidFromPoints = std::int64_t{1} << 19;

} // namespace

// The picture's heights laid out a band at a time as its rows come: bands go to whichever
// thread asks next, each waiting for its rows, the decoding thread's too once it is done.
struct GameTerrainFromRows::Laying {
    Laying(const Picture& picture, double printScale)
        : columns(picture.width())
        , rows(picture.height())
        , bands(terrain::detail::TriangleScanner::bandsOf(picture.height()))
        , eight(picture.bitDepth() == 8 ? picture.row8(0).data() : nullptr)
        , sixteen(picture.bitDepth() == 16 ? picture.row16(0).data() : nullptr)
        , maxLevel(picture.maxLevel())
        , printScale(printScale) {}

    void told(int rowsDone) {
        decoded.store(rowsDone, std::memory_order_release);
        decoded.notify_all();
    }
    // No band is laid after this, and none is being laid when it returns.
    void abandon() {
        abandoned.store(true);
        told(std::numeric_limits<int>::max());
        for (int busy; (busy = laying.load()) != 0;)
            laying.wait(busy);
    }
    // Lays bands until none is left to take (or laying is abandoned), the scanner made first
    // by whichever thread comes first.
    void layBands() {
        if (int expected = kNone; state.compare_exchange_strong(expected, kMaking)) {
            try {
                scanner =
                    std::make_shared<terrain::detail::TriangleScanner>(columns, rows, printScale);
            } catch (...) {
                failed.store(true, std::memory_order_relaxed);
            }
            state.store(kMade, std::memory_order_release);
            state.notify_all();
        }
        for (int seen; (seen = state.load(std::memory_order_acquire)) != kMade;)
            state.wait(seen, std::memory_order_acquire);
        std::vector<double> scratch;
        try {
            for (int band; !failed.load(std::memory_order_relaxed) &&
                           (band = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
                const int need =
                    std::min(rows, (band + 1) * terrain::detail::TriangleScanner::kBlock);
                for (;;) {
                    const int seen = decoded.load(std::memory_order_acquire);
                    if (abandoned.load(std::memory_order_relaxed))
                        return;
                    if (seen >= need)
                        break;
                    decoded.wait(seen, std::memory_order_acquire);
                }
                // Counted in before abandoned is looked at, so that abandon either sees this
                // band being laid and waits, or is seen here.
                laying.fetch_add(1);
                const Done done{laying};
                if (abandoned.load())
                    return;
                scanner->layBand(
                    band, [this](int y, double* out) { rowHeights(y, out); }, scratch);
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
        }
    }
    // A grid row's heights from the picture's row of grey levels, as terrainFromPicture
    // makes them.
    void rowHeights(int y, double* out) const {
        const auto width = static_cast<std::size_t>(columns);
        if (sixteen)
            greyHeights(std::span(sixteen + y * width, width), maxLevel, out);
        else
            greyHeights(std::span(eight + y * width, width), maxLevel, out);
    }

    // Counts a band out of laying as it goes, laid or not.
    struct Done {
        std::atomic<int>& count;
        ~Done() {
            count.fetch_sub(1);
            count.notify_all();
        }
    };

    static constexpr int kNone = 0, kMaking = 1, kMade = 2;
    const int columns, rows, bands;
    const std::uint8_t* const eight;
    const std::uint16_t* const sixteen;
    const unsigned maxLevel;
    const double printScale;
    std::shared_ptr<terrain::detail::TriangleScanner> scanner;
    std::atomic<int> decoded{0}, next{0}, state{kNone}, laying{0};
    std::atomic<bool> failed{false}, abandoned{false};
};

GameTerrainFromRows::GameTerrainFromRows(const GameTerrainOptions& options)
    : options_(options) {}

GameTerrainFromRows::~GameTerrainFromRows() = default;

PictureResult GameTerrainFromRows::load(const Decode& decode) {
    laying_.reset();
    if (!suits(nullptr))
        return decode(RowsDecoded());
    // Told once decoding is over, whatever its end, so the laying thread never waits longer.
    std::atomic<bool> over{false};
    std::atomic<Laying*> started{nullptr};
    const auto end = [&] {
        over.store(true, std::memory_order_release);
        over.notify_all();
    };
    PictureResult result;
    parallel::forEachIndexOnWorkers(2, 2, [&](std::size_t, std::size_t task) {
        if (task == 0) {
            try {
                result = decode([&](const Picture& picture, int rows) {
                    if (rows == kRowsTakenBack) {
                        if (laying_)
                            laying_->abandon();
                        return;
                    }
                    if (!laying_ && rows > 0 && !over.load(std::memory_order_relaxed)) {
                        if (!suits(&picture)) {
                            end();
                            return;
                        }
                        laying_ = std::make_unique<Laying>(picture, options_.model.scaleZ);
                        started.store(laying_.get(), std::memory_order_release);
                        end();
                    }
                    if (laying_)
                        laying_->told(rows);
                });
            } catch (...) {
                if (laying_)
                    laying_->abandon();
                end();
                throw;
            }
            end();
            if (laying_ && !result.ok())
                laying_->abandon();
            else if (laying_)
                laying_->layBands();
            return;
        }
        // The other thread lays bands from the first rows on, or goes once the picture is
        // known not to suit.
        while (!over.load(std::memory_order_acquire))
            over.wait(false, std::memory_order_acquire);
        if (Laying* laying = started.load(std::memory_order_acquire))
            laying->layBands();
    });
    return result;
}

bool GameTerrainFromRows::suits(const Picture* picture) const {
    // What buildGameTerrain would make of it: the picture's own grid, simplified as printed.
    const GameTerrainOptions& o = options_;
    if (!o.simplified() || o.terrain.region != TerrainRegion::Fit ||
        o.terrain.heights != TerrainHeights::Grey || o.texture.source != TextureSource::None ||
        gameOptionsProblem(o))
        return false;
    if (!picture)
        return true;
    const int longer = std::max(picture->width(), picture->height());
    const int edge = o.terrain.edge == 0 ? std::min(longer, kMaxSimplifiedEdge) : o.terrain.edge;
    return picture->layout() == PictureLayout::Grey &&
           (picture->bitDepth() == 8 || picture->bitDepth() == 16) && edge == longer &&
           longer <= kMaxSimplifiedEdge &&
           std::min(picture->width(), picture->height()) >= kMinTerrainEdge &&
           static_cast<std::int64_t>(picture->width()) * picture->height() >= kLaidFromPoints;
}

GameTerrain GameTerrainFromRows::build(Picture&& picture, const GameTerrainOptions& options,
                                       BuildProgress* progress) {
    std::shared_ptr<terrain::detail::TriangleScanner> scanner;
    if (laying_ && !laying_->failed.load() && !laying_->abandoned.load() && options == options_ &&
        laying_->columns == picture.width() && laying_->rows == picture.height() &&
        laying_->scanner) {
        scanner = std::move(laying_->scanner);
        scanner->finishBands();
    }
    laying_.reset();
    if (!scanner)
        return buildGameTerrain(std::move(picture), options, progress);
    LaidHeights laid{std::move(scanner), picture.width(), picture.height()};
    picture = {};
    return buildGameTerrain(std::move(laid), options, progress);
}

} // namespace grondel
