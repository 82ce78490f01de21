#include "terrain/game_terrain.h"

#include "model3do/limits.h"
#include "model3do/number_text.h"
#include "parallel/parallel.h"
#include "terrain/meshes.h"
#include "terrain/picture_terrain.h"
#include "terrain/placement.h"
#include "terrain/simplify.h"
#include "terrain/triangle_scan.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <tuple>

namespace grondel {
namespace {

// The terrain's own texture and its material, or the reason there are none in error.
void makeTexture(const TerrainGrid& grid, const GameTerrainOptions& options, GameTerrain& made) {
    const TextureOptions& texture = options.texture;
    if (texture.source == TextureSource::Shaded) {
        const ShadeOptions shade{texture.size, options.model.scaleX, options.model.scaleY,
                                 options.model.scaleZ, texture.ramp};
        made.texture = shadedTexture(grid, shade, made.error);
    } else {
        made.texture = pictureTexture(*texture.picture, texture.size, made.error);
    }
    if (!made.ok())
        return;
    Material material = textureMaterial(
        made.texture, texture.colormap ? TexelFormat::Indexed8 : TexelFormat::Rgb565,
        texture.colormap.get(), made.error);
    if (made.ok())
        made.material = std::move(material);
}

// True, with made emptied and saying so, when the build is to stop.
bool stopped(const BuildProgress* progress, GameTerrain& made) {
    if (!progress || !progress->cancelled())
        return false;
    made = {};
    made.cancelled = true;
    made.error = "cancelled";
    return true;
}

// Tells progress that stage starts; false when the build is to stop instead.
bool goOn(const BuildProgress* progress, BuildStage stage, GameTerrain& made) {
    if (stopped(progress, made))
        return false;
    if (progress)
        progress->stage(stage);
    return true;
}

} // namespace

std::string_view stageName(BuildStage stage) {
    switch (stage) {
    case BuildStage::Reading:
        return "reading the picture";
    case BuildStage::Grid:
        return "making the grid";
    case BuildStage::Simplifying:
        return "simplifying";
    case BuildStage::Cutting:
        return "cutting into meshes";
    case BuildStage::Placing:
        return "placing the meshes";
    case BuildStage::Printing:
        return "printing the model";
    }
    return "building";
}

namespace {

// The terrain of grid; owned, when given, is grid, which is the caller's no more: the simplifier
// works in its heights rather than a copy of them, the texture made from them first.
GameTerrain buildFrom(const TerrainGrid& grid, TerrainGrid* owned, const GameTerrainOptions& given,
                      BuildProgress* progress, LaidHeights* laid = nullptr) {
    GameTerrain made;
    if (const auto problem = gameOptionsProblem(given)) {
        made.error = describe(*problem);
        return made;
    }
    GameTerrainOptions options = given;
    if (options.texture.source != TextureSource::None)
        options.model.textureSize = options.texture.size;
    const int most = options.simplified() ? kMaxSimplifiedEdge : kMaxFullGridEdge;
    if (std::max(grid.columns, grid.rows) > most) {
        made.error = "the picture is " + std::to_string(std::max(grid.columns, grid.rows)) +
                     " points a side; give a grid edge up to " + std::to_string(most);
        return made;
    }
    made.columns = grid.columns;
    made.rows = grid.rows;
    // The heights exactly as the model prints them: the simplifier's bound holds for those.
    if (laid) {
        // Laid out as printed, and from a picture: none but a terrain's.
        std::tie(made.lowest, made.highest) = laid->scanner->heightRange();
    } else {
        std::pair<double, double> range;
        if (made.error = terrainGridProblem(grid, range); !made.ok())
            return made;
        made.lowest = heightAsPrinted(range.first, options.model.scaleZ);
        made.highest = heightAsPrinted(range.second, options.model.scaleZ);
    }

    const bool inPlace = owned && options.simplified();
    const bool textured = options.texture.source != TextureSource::None;
    if (inPlace && textured) {
        makeTexture(grid, options, made);
        if (!made.ok())
            return made;
    }
    std::vector<MeshShape> meshes;
    if (!options.simplified()) {
        if (!goOn(progress, BuildStage::Cutting, made))
            return made;
        meshes = cutIntoTiles(grid.columns, grid.rows);
    } else {
        if (!goOn(progress, BuildStage::Simplifying, made))
            return made;
        // However little error is asked for, no more faces than a game model takes.
        const std::int64_t budget = options.maxFaces.value_or(kGameMaxModelFaces);
        const SimplifyLimits limits{options.maxError, budget,
                                    progress ? &progress->cancel : nullptr, options.model.scaleZ};
        const SimplifyResult simple = laid      ? simplifyLaidOut(*owned, std::move(*laid), limits)
                                      : inPlace ? simplifyInPlace(*owned, limits)
                                                : simplify(grid, limits);
        if (made.error = simple.error; !made.ok() || stopped(progress, made))
            return made;
        if (options.maxError && !simple.mesh.errorMet && budget == kGameMaxModelFaces) {
            made.error = "a largest error of " + messageNumber(*options.maxError) +
                         " needs more than " + std::to_string(kGameMaxModelFaces) +
                         " faces, the most a game model takes (with that many the error is " +
                         messageNumber(simple.mesh.error) +
                         "): allow a larger error, or give a smaller grid edge";
            return made;
        }
        if (!goOn(progress, BuildStage::Cutting, made))
            return made;
        made.largestError = simple.mesh.error;
        made.errorMet = simple.mesh.errorMet;
        meshes = cutTriangulation(simple.mesh, grid.spacing * options.model.scaleX,
                                  grid.spacing * options.model.scaleY, made.error);
        if (!made.ok())
            return made;
    }
    if (!goOn(progress, BuildStage::Placing, made))
        return made;
    // Simplified in place, the grid's heights are those printed.
    GameModelBuild built =
        placeMeshes(grid, meshes, options.model, inPlace ? GridHeights::Printed : GridHeights::Raw);
    if (made.error = std::move(built.error); !made.ok())
        return made;
    if (textured && !inPlace) {
        makeTexture(grid, options, made);
        if (!made.ok())
            return made;
    }
    made.model = std::move(built.model);
    for (const GameMesh& mesh : made.model.meshes) {
        made.vertices += mesh.vertices.size();
        made.faces += mesh.faces.size();
    }
    // A cancel during the last step still throws its work away: the caller asked to stop.
    (void)stopped(progress, made);
    return made;
}

} // namespace

GameTerrain buildGameTerrain(const TerrainGrid& grid, const GameTerrainOptions& options,
                             BuildProgress* progress) {
    return buildFrom(grid, nullptr, options, progress);
}

namespace {

// The grid of picture, then the terrain of it; owned, when given, is picture, freed in between.
GameTerrain buildFromPicture(const Picture& picture, Picture* owned,
                             const GameTerrainOptions& options, BuildProgress* progress) {
    if (const auto problem = gameOptionsProblem(options)) {
        GameTerrain refused;
        refused.error = describe(*problem);
        return refused;
    }
    TerrainRequest request = options.terrain;
    // The whole picture, point for pixel, as far as the grid may go.
    if (request.region == TerrainRegion::Fit && request.edge == 0)
        request.edge = std::min(std::max(picture.width(), picture.height()),
                                options.simplified() ? kMaxSimplifiedEdge : kMaxFullGridEdge);
    GameTerrain made;
    if (!goOn(progress, BuildStage::Grid, made))
        return made;
    TerrainGrid grid = terrainFromPicture(picture, request, made.error);
    if (owned)
        *owned = {};
    if (!made.ok())
        return made;
    return buildFrom(grid, &grid, options, progress);
}

} // namespace

GameTerrain buildGameTerrain(const Picture& picture, const GameTerrainOptions& options,
                             BuildProgress* progress) {
    return buildFromPicture(picture, nullptr, options, progress);
}

GameTerrain buildGameTerrain(Picture&& picture, const GameTerrainOptions& options,
                             BuildProgress* progress) {
    Picture owned = std::move(picture);
    return buildFromPicture(owned, &owned, options, progress);
}

// Smaller pictures decode in a few milliseconds: laying them out beside gains less than waking
// the other thread costs, and when it shares a processor with the decoding, it slows it.
constexpr std::int64_t kLaidFromPoints = std::int64_t{1} << 19;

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
    GameTerrain made;
    if (!goOn(progress, BuildStage::Grid, made))
        return made;
    TerrainGrid grid{picture.width(), picture.height(), 0.5, {}};
    picture = {};
    LaidHeights laid{std::move(scanner), grid.columns, grid.rows};
    return buildFrom(grid, &grid, options, progress, &laid);
}

} // namespace grondel
