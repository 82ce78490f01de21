/*
 * Checks whether a terrain grid can make a model: the shape first (side lengths, height count,
 * spacing), then every height, with the lowest and highest height gathered on the way. The heights
 * are cut into runs of kRun that parallel::forEachIndex scans at once, each run writing only its
 * own slot of a vector of spans. The spans are then merged on the calling thread, so the threads
 * share nothing else. The one-argument terrainGridProblem runs the same checks and throws the
 * range away.
 */
#include "terrain/terrain_grid.h"

#include "model3do/game_numbers.h"
#include "model3do/limits.h"
#include "model3do/number_text.h"
#include "parallel/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace grondel {

namespace {

// Heights a thread takes at a time.
constexpr std::size_t kRun = std::size_t{1} << 18;

// Rounds up, so a short last run still counts: 2^18 + 1 heights make 2 runs, and no heights make
// 0.
std::size_t runsOf(const std::vector<double>& heights) {
    return (heights.size() + kRun - 1) / kRun;
}
std::pair<std::vector<double>::const_iterator, std::vector<double>::const_iterator>
runAt(const std::vector<double>& heights, std::size_t run) {
    // The last run takes only what is left: with 300000 heights, run 1 starts at 262144 and holds
    // 37856.
    const auto first = heights.begin() + static_cast<std::ptrdiff_t>(run * kRun);
    return {first,
            first + static_cast<std::ptrdiff_t>(std::min(kRun, heights.size() - run * kRun))};
}

// The lowest and highest of a run of heights, and whether each is a number within
// kMaxTerrainHeight of 0. Four of each at a time, so that the comparisons of one do not wait on
// those of the one before: reading the heights is then what takes the time.
struct Span {
    double low, high;
    bool within;
};
// Needs first != last, since every lane starts from *first. Seeding the lanes with a real height
// means the merged result is the same as one pass over the heights. A NaN fails every comparison,
// so it never becomes low or high, but isTerrainHeight turns within false.
Span spanOf(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last) {
    constexpr int kLanes = 4;
    std::array<double, kLanes> low, high;
    low.fill(*first);
    high.fill(*first);
    bool within = true;
    const auto take = [&](int lane, double h) {
        low[lane] = h < low[lane] ? h : low[lane];
        high[lane] = h > high[lane] ? h : high[lane];
        within &= isTerrainHeight(h);
    };
    // Whole groups of four go one to a lane; the at most three heights left over all go to lane 0.
    for (; last - first >= kLanes; first += kLanes)
        for (int lane = 0; lane < kLanes; ++lane)
            take(lane, first[lane]);
    for (; first != last; ++first)
        take(0, *first);
    return {*std::min_element(low.begin(), low.end()), *std::max_element(high.begin(), high.end()),
            within};
}

// The span of every height of grid, which holds some.
Span spanOf(const TerrainGrid& grid) {
    // spans.front() below needs at least one run, so grid.heights must not be empty.
    std::vector<Span> spans(runsOf(grid.heights));
    parallel::forEachIndex(spans.size(), [&](std::size_t run) {
        const auto [first, last] = runAt(grid.heights, run);
        spans[run] = spanOf(first, last);
    });
    // Seeding with the first span and then folding it in again changes nothing, because min, max
    // and && give the same value when a span meets itself.
    Span all = spans.front();
    for (const Span& span : spans)
        all = {std::min(all.low, span.low), std::max(all.high, span.high),
               all.within && span.within};
    return all;
}

} // namespace

std::string terrainGridProblem(const TerrainGrid& grid) {
    std::pair<double, double> range;
    return terrainGridProblem(grid, range);
}

std::string terrainGridShapeProblem(const TerrainGrid& grid) {
    const auto side = [](int points) {
        return points >= kMinTerrainEdge && points <= kMaxSimplifiedEdge;
    };
    // Both sides are checked before the height count, so that the product below is formed only
    // from sides already in range.
    if (!side(grid.columns) || !side(grid.rows))
        return "the terrain grid is " + std::to_string(grid.columns) + " x " +
               std::to_string(grid.rows) + " points; each side takes " +
               std::to_string(kMinTerrainEdge) + " to " + std::to_string(kMaxSimplifiedEdge);
    if (grid.heights.size() !=
        static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows))
        return "the terrain grid holds " + std::to_string(grid.heights.size()) + " heights for " +
               std::to_string(grid.columns) + " x " + std::to_string(grid.rows) + " points";
    if (!std::isfinite(grid.spacing) || grid.spacing <= 0.0)
        return "the terrain grid's spacing is not a number above 0";
    return {};
}

std::string terrainHeightProblem() {
    return "the terrain grid holds a height that is not a number within " +
           messageNumber(kMaxTerrainHeight) + " of 0";
}

// range is written only on success; on any problem the caller's pair keeps whatever it held.
std::string terrainGridProblem(const TerrainGrid& grid, std::pair<double, double>& range) {
    if (std::string problem = terrainGridShapeProblem(grid); !problem.empty())
        return problem;
    const Span span = spanOf(grid);
    if (!span.within)
        return terrainHeightProblem();
    range = {span.low, span.high};
    return {};
}

} // namespace grondel
