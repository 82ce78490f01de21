// The scanner's heights: laid out block by block, in place or from a copy, each block's bounds
// and its own plane, and laid back out in rows.
#include "parallel/parallel.h"
#include "terrain/picture_terrain.h"
#include "terrain/terrain_grid.h"
#include "terrain/triangle_scan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <thread>

namespace grondel::terrain::detail {
namespace {

constexpr int kBlock = TriangleScanner::kBlock;
// A 16-bit picture's grey levels; an 8-bit picture's level v makes the height of level 257 v.
constexpr std::size_t kLevels = 65536;
// Grids of this many points and more print their heights through a table of the levels, which
// costs about what printing 65536 heights does.
constexpr std::size_t kLevelsFrom = std::size_t{1} << 20;

// grid's heights, in a vector with room for them block by block.
std::vector<double> copyWithRoom(const TerrainGrid& grid) {
    std::vector<double> copy;
    copy.reserve(TriangleScanner::roomFor(grid.columns, grid.rows));
    copy.assign(grid.heights.begin(), grid.heights.end());
    return copy;
}

// Each of a row's heights as printed.
void printRow(double* row, int count, double scale) {
    for (int x = 0; x < count; ++x)
        row[x] = heightAsPrinted(row[x], scale);
}

// A picture's grey levels make heights that are whole multiples of a step, at most 65536 of
// them; rounding one to its printed digits costs a division and a few branches, looking it up
// in a table of the levels two loads. A height is taken for level l only when it is the very
// double that level makes, so what comes out is heightAsPrinted either way.
class PrintedLevels {
public:
    explicit PrintedLevels(double scale)
        : scale_(scale)
        , raw_(kLevels)
        , printed_(kLevels) {
        std::vector<std::uint16_t> levels(kLevels);
        std::iota(levels.begin(), levels.end(), std::uint16_t{0});
        greyHeights(std::span<const std::uint16_t>(levels), kLevels - 1, raw_.data());
        for (std::size_t l = 0; l < kLevels; ++l)
            printed_[l] = heightAsPrinted(raw_[l], scale);
    }
    void print(double* row, int count) const {
        constexpr double kPerHeight = (kLevels - 1) / kGreyHeightRange;
        for (int x = 0; x < count; ++x) {
            const double h = row[x], at = h * kPerHeight + 0.5;
            const auto l = static_cast<std::size_t>(at >= 0 && at < kLevels ? at : 0);
            row[x] = raw_[l] == h ? printed_[l] : heightAsPrinted(h, scale_);
        }
    }

private:
    double scale_;
    std::vector<double> raw_, printed_;
};

// Where band b's rows and its blocks lie in a vector laid out either way.
struct BandLayout {
    int columns, rows, blocksAcross;
    std::size_t bandSize = static_cast<std::size_t>(blocksAcross) * kBlock * kBlock;

    int rowsOf(int band) const { return std::min(kBlock, rows - band * kBlock); }
    std::ptrdiff_t rowsStart(int band) const {
        return static_cast<std::ptrdiff_t>(band) * kBlock * columns;
    }
    std::ptrdiff_t blocksStart(int band) const {
        return static_cast<std::ptrdiff_t>(band) * static_cast<std::ptrdiff_t>(bandSize);
    }
    // The last band whose rows start before band's blocks end.
    int lastRowsUnder(int band) const {
        const std::ptrdiff_t end = blocksStart(band + 1);
        const std::ptrdiff_t rowsABand = static_cast<std::ptrdiff_t>(kBlock) * columns;
        return static_cast<int>(
            std::min<std::ptrdiff_t>(TriangleScanner::bandsOf(rows) - 1, (end - 1) / rowsABand));
    }
    // The first band whose blocks end after band's rows start.
    int firstBlocksUnder(int band) const {
        return static_cast<int>(rowsStart(band) / static_cast<std::ptrdiff_t>(bandSize));
    }
};

// Which bands have put their part aside, for a band to wait on before it overwrites theirs.
class BandOrder {
public:
    explicit BandOrder(int bands)
        : aside_(static_cast<std::size_t>(bands)) {}
    void putAside(int band) {
        aside_[static_cast<std::size_t>(band)].store(true, std::memory_order_release);
    }
    // Waits until bands first..end - 1 have put their part aside. They must have been handed
    // out before the waiting band: then their threads are copying them, the wait is short, and
    // never on a band that is waiting in turn.
    void awaitAside(int first, int end) {
        for (int b = first; b < end; ++b)
            while (!aside_[static_cast<std::size_t>(b)].load(std::memory_order_acquire))
                std::this_thread::yield();
    }

private:
    std::vector<std::atomic<bool>> aside_;
};

// Calls move(band, aside, order) for each of bands bands, on every thread, handed out from the
// last band or from the first, aside the thread's own room for asideSize heights.
template <typename Move>
void moveBands(int bands, std::size_t asideSize, bool fromLast, Move&& move) {
    BandOrder order(bands);
    std::vector<std::vector<double>> asides(parallel::workersFor(static_cast<std::size_t>(bands)));
    parallel::forEachIndexOnWorkers(
        static_cast<std::size_t>(bands), SIZE_MAX, [&](std::size_t worker, std::size_t i) {
            std::vector<double>& aside = asides[worker];
            aside.resize(asideSize);
            move(fromLast ? bands - 1 - static_cast<int>(i) : static_cast<int>(i), aside, order);
        });
}

} // namespace

TriangleScanner::TriangleScanner(const TerrainGrid& grid, std::optional<double> printScale)
    : TriangleScanner(copyWithRoom(grid), grid.columns, grid.rows, printScale) {}

void TriangleScanner::fitBand(Heights& heights, int band, int columns, int rows) {
    // Offsets from the block's middle: their squares sum to kBlock * 42 on each axis.
    constexpr double kMiddle = (kBlock - 1) / 2.0, kSquares = kBlock * 42.0;
    static_assert(kBlock == 8);
    const int blocksAcross = heights.blocksAcross;
    for (int bx = 0; bx < blocksAcross; ++bx) {
        const std::size_t block = static_cast<std::size_t>(band) * blocksAcross + bx;
        Heights::Fit& fit = heights.fits[block];
        if ((bx + 1) * kBlock > columns || (band + 1) * kBlock > rows) {
            fit.residual = std::numeric_limits<double>::infinity();
            continue;
        }
        const double* h = heights.tiled.data() + block * (kBlock * kBlock);
        double sum = 0, across = 0, down = 0;
        for (int j = 0; j < kBlock; ++j) {
            for (int i = 0; i < kBlock; ++i) {
                const double v = h[j * kBlock + i];
                sum += v;
                across += (i - kMiddle) * v;
                down += (j - kMiddle) * v;
            }
        }
        fit.slopeX = across / kSquares;
        fit.slopeY = down / kSquares;
        fit.base = sum / (kBlock * kBlock) - kMiddle * (fit.slopeX + fit.slopeY);
        double residual = 0;
        for (int j = 0; j < kBlock; ++j)
            for (int i = 0; i < kBlock; ++i)
                residual =
                    std::max(residual, std::abs(h[j * kBlock + i] -
                                                (fit.base + fit.slopeX * i + fit.slopeY * j)));
        fit.residual = residual;
    }
}

std::size_t TriangleScanner::roomFor(int columns, int rows) {
    const auto across = static_cast<std::size_t>((columns + kBlock - 1) / kBlock);
    const auto down = static_cast<std::size_t>((rows + kBlock - 1) / kBlock);
    return across * down * kBlock * kBlock;
}

// What laying the heights out band by band keeps until the last band is in.
struct TriangleScanner::Laying {
    Laying(BandLayout layout, std::optional<double> printScale)
        : layout(layout)
        , printScale(printScale)
        , largest(static_cast<std::size_t>(bandsOf(layout.rows)), 0.0)
        , within(static_cast<std::size_t>(bandsOf(layout.rows)), 1) {
        if (printScale && static_cast<std::size_t>(layout.columns) * layout.rows >= kLevelsFrom)
            levels.emplace(*printScale);
    }
    BandLayout layout;
    std::optional<double> printScale;
    std::optional<PrintedLevels> levels;
    std::vector<double> largest; // each band's largest |height|
    std::vector<char> within;    // whether each of the band's heights is a terrain's
};

TriangleScanner::TriangleScanner(const TriangleScanner& other)
    : heights_(other.heights_) {}
TriangleScanner::TriangleScanner(TriangleScanner&&) noexcept = default;
TriangleScanner::~TriangleScanner() = default;

int TriangleScanner::bandsOf(int rows) {
    return (rows + kBlock - 1) / kBlock;
}

void TriangleScanner::startLaying(int columns, int rows, std::optional<double> printScale) {
    heights_ = std::make_shared<Heights>();
    heights_->blocksAcross = (columns + kBlock - 1) / kBlock;
    const auto blocks = static_cast<std::size_t>(heights_->blocksAcross) * bandsOf(rows);
    heights_->low.resize(blocks);
    heights_->high.resize(blocks);
    heights_->fits.resize(blocks);
    laying_ =
        std::make_unique<Laying>(BandLayout{columns, rows, heights_->blocksAcross}, printScale);
}

void TriangleScanner::boundBand(int band, double* rows) {
    Laying& laying = *laying_;
    const int columns = laying.layout.columns, blocksAcross = heights_->blocksAcross;
    const int count = laying.layout.rowsOf(band);
    // Each height checked, then as printed, and each block's bounds and largest |height|.
    double bandLargest = 0;
    double* low = heights_->low.data() + static_cast<std::size_t>(band) * blocksAcross;
    double* high = heights_->high.data() + static_cast<std::size_t>(band) * blocksAcross;
    std::fill_n(low, blocksAcross, std::numeric_limits<double>::infinity());
    std::fill_n(high, blocksAcross, -std::numeric_limits<double>::infinity());
    bool bandWithin = true;
    for (int r = 0; r < count; ++r) {
        double* row = rows + static_cast<std::size_t>(r) * columns;
        for (int x = 0; x < columns; ++x)
            bandWithin &= isTerrainHeight(row[x]);
        if (laying.printScale)
            laying.levels ? laying.levels->print(row, columns)
                          : printRow(row, columns, *laying.printScale);
        // Each block's run of the row in registers, then once into its bounds.
        for (int x0 = 0, bx = 0; x0 < columns; x0 += kBlock, ++bx) {
            const int x1 = std::min(columns, x0 + kBlock);
            double runLow = row[x0], runHigh = row[x0], runLargest = std::abs(row[x0]);
            for (int x = x0 + 1; x < x1; ++x) {
                runLow = std::min(runLow, row[x]);
                runHigh = std::max(runHigh, row[x]);
                runLargest = std::max(runLargest, std::abs(row[x]));
            }
            low[bx] = std::min(low[bx], runLow);
            high[bx] = std::max(high[bx], runHigh);
            bandLargest = std::max(bandLargest, runLargest);
        }
    }
    laying.largest[static_cast<std::size_t>(band)] = bandLargest;
    laying.within[static_cast<std::size_t>(band)] = bandWithin;
}

void TriangleScanner::writeBand(int band, const double* rows) {
    const BandLayout& layout = laying_->layout;
    const int columns = layout.columns, blocksAcross = layout.blocksAcross;
    const int count = layout.rowsOf(band);
    // A block's row at a time: kBlock heights side by side in both layouts. The padding holds
    // zeros.
    double* blocksStart = heights_->tiled.data() + layout.blocksStart(band);
    for (int r = 0; r < kBlock; ++r) {
        const double* from = rows + static_cast<std::ptrdiff_t>(r) * columns;
        for (int x = 0; x < columns; x += kBlock) {
            double* to = blocksStart + tiledIndex(blocksAcross, x, r);
            const int n = r < count ? std::min(kBlock, columns - x) : 0;
            if (n == kBlock) {
                std::copy_n(from + x, kBlock, to);
            } else {
                std::copy_n(from + x, n, to);
                std::fill(to + n, to + kBlock, 0.0);
            }
        }
    }
    fitBand(*heights_, band, columns, layout.rows);
}

void TriangleScanner::finishBands() {
    for (const double l : laying_->largest)
        heights_->maxAbs = std::max(heights_->maxAbs, l);
    heights_->within =
        std::find(laying_->within.begin(), laying_->within.end(), 0) == laying_->within.end();
    laying_.reset();
}

TriangleScanner::TriangleScanner(int columns, int rows, std::optional<double> printScale) {
    startLaying(columns, rows, printScale);
    heights_->tiled.resize(roomFor(columns, rows));
}

void TriangleScanner::layBand(int band, const std::function<void(int, double*)>& rowHeights,
                              std::vector<double>& scratch) {
    const int columns = laying_->layout.columns;
    scratch.resize(static_cast<std::size_t>(kBlock) * columns);
    for (int r = 0; r < laying_->layout.rowsOf(band); ++r)
        rowHeights(band * kBlock + r, scratch.data() + static_cast<std::size_t>(r) * columns);
    boundBand(band, scratch.data());
    writeBand(band, scratch.data());
}

TriangleScanner::TriangleScanner(std::vector<double>&& given, int columns, int rows,
                                 std::optional<double> printScale) {
    startLaying(columns, rows, printScale);
    std::vector<double>& h = heights_->tiled;
    h = std::move(given);
    h.resize(roomFor(columns, rows));
    // Rows to blocks, a band of kBlock rows at a time, in place. A band's blocks take the
    // vector from kBlock rows of padded width on, at or past where its rows start, and reach
    // into the rows of the bands after it: so each band's rows are put aside first, and its
    // blocks written once those bands have put theirs aside. The bands go from the last to the
    // first, so those are always under way on other threads, or done.
    const BandLayout& layout = laying_->layout;
    moveBands(bandsOf(rows), layout.bandSize, true,
              [&](int band, std::vector<double>& aside, BandOrder& order) {
                  const auto first = h.begin() + layout.rowsStart(band);
                  std::copy(first,
                            first + static_cast<std::ptrdiff_t>(layout.rowsOf(band)) * columns,
                            aside.begin());
                  order.putAside(band);
                  boundBand(band, aside.data());
                  order.awaitAside(band + 1, layout.lastRowsUnder(band) + 1);
                  writeBand(band, aside.data());
              });
    finishBands();
}

std::pair<double, double> TriangleScanner::heightRange() const {
    return {*std::min_element(heights_->low.begin(), heights_->low.end()),
            *std::max_element(heights_->high.begin(), heights_->high.end())};
}

std::vector<double> TriangleScanner::heightsInRows(int columns, int rows) {
    std::vector<double>& h = heights_->tiled;
    const BandLayout layout{columns, rows, heights_->blocksAcross};
    // Blocks to rows: the other way round, from the first band to the last, a band's rows
    // written once the bands whose blocks they reach into have put theirs aside.
    moveBands(bandsOf(rows), layout.bandSize, false,
              [&](int band, std::vector<double>& aside, BandOrder& order) {
                  const auto blocksStart = h.begin() + layout.blocksStart(band);
                  std::copy(blocksStart, blocksStart + static_cast<std::ptrdiff_t>(layout.bandSize),
                            aside.begin());
                  order.putAside(band);
                  order.awaitAside(layout.firstBlocksUnder(band), band);
                  double* rowsStart = h.data() + layout.rowsStart(band);
                  for (int r = 0; r < layout.rowsOf(band); ++r) {
                      double* to = rowsStart + static_cast<std::ptrdiff_t>(r) * columns;
                      for (int x = 0; x < columns; x += kBlock) {
                          const double* from = aside.data() + tiledIndex(layout.blocksAcross, x, r);
                          if (columns - x >= kBlock)
                              std::copy_n(from, kBlock, to + x);
                          else
                              std::copy_n(from, columns - x, to + x);
                      }
                  }
              });
    h.resize(static_cast<std::size_t>(columns) * rows);
    std::vector<double> out = std::move(h);
    heights_.reset();
    return out;
}

} // namespace grondel::terrain::detail
