/*
 * Checks the PNG decoder against files built from known samples. Each Case pairs the samples as
 * pngFile stores them with the picture decodePicture must give. allCases gathers one case per
 * colour type, bit depth, interlacing and transparency mix. The first test decodes every case
 * twice, once with its image data in one chunk and once cut into 5-byte chunks. The other tests
 * check that ancillary chunks leave samples alone, that damaged structure is refused as Damaged
 * with an error naming the damage, that ancillary chunks are capped, and how decoded rows are
 * reported during decoding.
 */
#include "picture/expect_picture.h"
#include "picture/picture_writers.h"

#include <functional>

#include <gtest/gtest.h>

using namespace grondel;
using namespace grondel::testing;

namespace {

using enum PictureLayout;

// One decoding check: name labels failures through SCOPED_TRACE, options and samples build the
// file, and want is the picture the decoder must give.
struct Case {
    std::string name;
    PngOptions options;
    std::vector<std::uint16_t> samples; // as stored in the file
    Expected want;
};

// Samples spread over the whole range of depth bits.
std::vector<std::uint16_t> spread(std::size_t count, int depth) {
    std::vector<std::uint16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint16_t>((i * 40503 + 17) % (1U << depth));
    return out;
}

// 1, 2 and 4-bit levels widen to 8 bits as level x 255 / (2^depth - 1).
std::uint16_t widened(std::uint16_t level, int depth) {
    return depth < 8 ? static_cast<std::uint16_t>(level * 255 / ((1 << depth) - 1)) : level;
}

// The expected picture is grey at 16 bits for a 16-bit file and at 8 bits for every shallower
// depth, its samples being the stored ones widened.
Case greyCase(int depth, std::uint32_t width, std::uint32_t height, bool interlaced) {
    Case c{"grey " + std::to_string(depth) + (interlaced ? " interlaced" : ""),
           {.width = width, .height = height, .depth = depth, .interlaced = interlaced},
           spread(width * height, depth),
           {static_cast<int>(width), static_cast<int>(height), Grey, depth == 16 ? 16 : 8, {}}};
    for (std::uint16_t level : c.samples)
        c.want.samples.push_back(widened(level, depth));
    return c;
}

// Grey or RGB with a tRNS key: pixels equal to the first one become transparent.
Case keyedCase(int colourType, int depth, bool interlaced) {
    const int channels = pngChannels(colourType);
    const std::uint32_t width = 6, height = 3;
    Case c{"key, colour type " + std::to_string(colourType) + ", " + std::to_string(depth) +
               (interlaced ? " interlaced" : ""),
           {.width = width,
            .height = height,
            .depth = depth,
            .colourType = colourType,
            .interlaced = interlaced},
           spread(width * height * static_cast<std::uint32_t>(channels), depth),
           {6, 3, colourType == 0 ? GreyAlpha : Rgba, depth == 16 ? 16 : 8, {}}};
    // From sample 3 on, every fifth sample's pixel is overwritten with the first pixel's channels,
    // found by rounding i down to a multiple of channels; with three channels, samples 3, 8 and 13
    // pick the pixels starting at 3, 6 and 12.
    for (std::size_t i = 3; i < c.samples.size(); i += 5) // some pixels repeat the first
        std::copy_n(c.samples.begin(), channels,
                    c.samples.begin() + static_cast<long>(i / channels * channels));
    // The tRNS key holds each channel of the first pixel as two big-endian bytes, whatever the
    // depth.
    for (int k = 0; k < channels; ++k) {
        c.options.transparency += static_cast<char>(c.samples[static_cast<std::size_t>(k)] >> 8);
        c.options.transparency += static_cast<char>(c.samples[static_cast<std::size_t>(k)] & 0xFF);
    }
    const std::uint16_t opaque = depth == 16 ? 65535 : 255;
    // Each expected pixel is its widened channels plus an alpha: 0 where it equals the key, the
    // first pixel included, and otherwise fully opaque, which is 255 up to 8 bits and 65535 at 16.
    for (std::size_t p = 0; p < c.samples.size(); p += static_cast<std::size_t>(channels)) {
        const bool key = std::equal(c.samples.begin(), c.samples.begin() + channels,
                                    c.samples.begin() + static_cast<long>(p));
        for (int k = 0; k < channels; ++k)
            c.want.samples.push_back(widened(c.samples[p + static_cast<std::size_t>(k)], depth));
        c.want.samples.push_back(key ? 0 : opaque);
    }
    return c;
}

Case directCase(int colourType, int depth, std::uint32_t width, std::uint32_t height,
                bool interlaced) {
    // Indexed by PNG colour type; allCases passes only types 2, 4 and 6 here.
    const PictureLayout layouts[] = {Grey, Grey, Rgb, Rgb, GreyAlpha, Grey, Rgba};
    const auto channels = static_cast<std::uint32_t>(pngChannels(colourType));
    Case c{"colour type " + std::to_string(colourType) + ", " + std::to_string(depth) +
               (interlaced ? " interlaced" : ""),
           {.width = width,
            .height = height,
            .depth = depth,
            .colourType = colourType,
            .interlaced = interlaced},
           spread(width * height * channels, depth),
           {static_cast<int>(width), static_cast<int>(height), layouts[colourType], depth, {}}};
    // Only 8 and 16-bit depths reach this builder from allCases, so nothing is widened and the
    // expected samples are the stored ones.
    c.want.samples = c.samples;
    return c;
}

Case paletteCase(int depth, bool transparency, bool interlaced) {
    // Depth 8 uses a 20-entry palette; shallower depths use every index their bits can hold, which
    // is 2, 4 or 16 entries.
    const int entries = depth == 8 ? 20 : 1 << depth;
    const std::uint32_t width = 7, height = 3;
    Case c{"palette " + std::to_string(depth) + (transparency ? " with alpha" : "") +
               (interlaced ? " interlaced" : ""),
           {.width = width,
            .height = height,
            .depth = depth,
            .colourType = 3,
            .interlaced = interlaced},
           {},
           {7, 3, transparency ? Rgba : Rgb, 8, {}}};
    const std::string alpha("\x00\x80\xFF\x07", 4); // shorter than the palette: the rest opaque
    // Entry k is (k x 11, k x 37 + 1, 255 - k x 5), each cut to a byte by the char cast, which the
    // & 0xFF below mirrors; entry 7 gives 77, 4 and 220.
    for (int k = 0; k < entries; ++k)
        c.options.palette += {static_cast<char>(k * 11), static_cast<char>(k * 37 + 1),
                              static_cast<char>(255 - k * 5)};
    // Only the first min(entries, 4) entries get an alpha: the 1-bit palette's two entries both
    // get one, and larger palettes keep their later entries opaque.
    if (transparency)
        c.options.transparency = alpha.substr(0, static_cast<std::size_t>(std::min(entries, 4)));
    for (std::uint32_t i = 0; i < width * height; ++i) {
        // Pixel i uses index (i x 5 + 1) mod entries, so with two entries the pixels alternate 1,
        // 0, 1.
        const auto k = static_cast<std::uint16_t>((i * 5 + 1) % static_cast<unsigned>(entries));
        c.samples.push_back(k);
        c.want.samples.insert(c.want.samples.end(),
                              {static_cast<std::uint16_t>((k * 11) & 0xFF),
                               static_cast<std::uint16_t>((k * 37 + 1) & 0xFF),
                               static_cast<std::uint16_t>((255 - k * 5) & 0xFF)});
        if (transparency)
            c.want.samples.push_back(k < std::min(entries, 4) ? static_cast<std::uint8_t>(alpha[k])
                                                              : 255);
    }
    return c;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    // Grey at every depth uncompressed by interlacing at 5 x 3, then three depths interlaced at 10
    // x 9, then a 1 x 1 interlaced picture whose only pixel lies in the first Adam7 pass.
    for (int depth : {1, 2, 4, 8, 16})
        cases.push_back(greyCase(depth, 5, 3, false));
    for (int depth : {2, 8, 16})
        cases.push_back(greyCase(depth, 10, 9, true));
    cases.push_back(greyCase(8, 1, 1, true));
    for (int depth : {2, 8, 16})
        cases.push_back(keyedCase(0, depth, false));
    // Keyed RGB runs once plain at 8 bits and once interlaced at 16; each direct colour type runs
    // plain and interlaced at both depths.
    for (int depth : {8, 16}) {
        cases.push_back(keyedCase(2, depth, depth == 16));
        for (int type : {2, 4, 6}) {
            cases.push_back(directCase(type, depth, 5, 4, false));
            cases.push_back(directCase(type, depth, 9, 9, true));
        }
    }
    // Palettes are interlaced only at depth 1.
    for (int depth : {1, 2, 4, 8})
        for (bool transparency : {false, true})
            cases.push_back(paletteCase(depth, transparency, depth == 1));
    return cases;
}

} // namespace

TEST(PngDecoding, EveryColourTypeAndDepthGivesItsKnownSamples) {
    for (const Case& c : allCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decodesTo(pngFile(c.options, c.samples), c.want));
        PngOptions split = c.options; // the same in many small image data chunks
        // With idatBytes 5 the compressed stream spans many IDAT chunks, so the decoder must join
        // it across chunk boundaries.
        split.idatBytes = 5;
        EXPECT_TRUE(decodesTo(pngFile(split, c.samples), c.want));
    }
}

// Gamma, significant bits, colour profiles, text, backgrounds: none changes a sample.
TEST(PngDecoding, AncillaryChunksAreNeverApplied) {
    Case c = greyCase(8, 5, 3, false);
    const std::string sig = "\x89PNG\r\n\x1A\n";
    c.options.before = {pngChunk("gAMA", std::string("\x00\x00\x27\x10", 4)), // gamma 0.1
                        pngChunk("sBIT", "\x01"),
                        pngChunk("iCCP", std::string("icc\0\0", 5) + zlibCompress("not a profile")),
                        pngChunk("sRGB", std::string("\x00", 1)),
                        pngChunk("bKGD", std::string("\x00\x80", 2)),
                        pngChunk("zTXt", std::string("Title\0\0", 7) + zlibCompress("Crater")),
                        pngChunk("prVt", "private")};
    // The last 12 bytes are the empty IEND chunk (length, name and CRC), so the tRNS below lands
    // between the image data and IEND.
    std::string file = pngFile(c.options, c.samples);
    // Transparency after the image data means nothing.
    file.insert(file.size() - 12, pngChunk("tRNS", std::string("\x00\x11", 2)));
    EXPECT_TRUE(decodesTo(file, c.want));
}

TEST(PngDecoding, BrokenStructureIsRefusedWithItsReason) {
    const Case c = greyCase(8, 5, 3, false);
    const std::string good = pngFile(c.options, c.samples);
    // data is the offset of the first IDAT chunk's length field, four bytes before its name.
    // header is the whole IHDR chunk: 4 bytes of length, 4 of name, 13 of fields and 4 of CRC make
    // 25, and it ends at 33 after the 8-byte signature.
    const std::size_t data = good.find("IDAT") - 4;
    const std::string header = good.substr(8, 25);
    const std::string text = pngChunk("tEXt", std::string("a\0b", 3));
    std::string twoData = good; // the image data in two chunks with text between
    PngOptions split = c.options;
    split.idatBytes = 8;
    twoData = pngFile(split, c.samples);
    // The text chunk goes in front of the second IDAT's length field, between the two parts of the
    // image data.
    twoData.insert(twoData.find("IDAT", twoData.find("IDAT") + 4) - 4, text);
    std::string badName = good;
    // data + 6 is the third letter of the IDAT name, and @ is not a letter.
    badName[data + 6] = '@';
    std::string huge = good;
    // The length field is set to 2^31, the byte count that the expected error quotes.
    setBe32(huge, data, 0x80000000);
    PngOptions rgb4 = c.options;
    // PNG does not allow depth 4 with colour type 2, so this header must be refused.
    rgb4.colourType = 2;
    rgb4.depth = 4;
    // Keeping 33 bytes and the last 12 leaves signature, header and IEND with no image data;
    // good.substr(0, 6) stops inside the signature.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"\x89PNG\r\r\n\x1A" + good.substr(8), "signature is damaged"},
        {good.substr(0, 8) + text + good.substr(8), "does not start with its header chunk"},
        {good.substr(0, 33) + header + good.substr(33), "two header chunks"},
        {good.substr(0, 33) + good.substr(good.size() - 12), "no image data"},
        {twoData, "split by other chunks"},
        {badName, "broken name"},
        {huge, "claims 2147483648 bytes"},
        {good.substr(0, 6), "cut short"},
        {pngFileWithData(rgb4, zlibCompress(std::string(3 * 4, '\0'))), "the PNG is damaged"},
    };
    // Each file must be refused as Damaged with an error containing its reason; the error is
    // printed when either check fails.
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(reason);
        const PictureResult result = decodePicture(file);
        EXPECT_EQ(result.problem, PictureProblem::Damaged) << result.error;
        EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
    }
}

TEST(PngDecoding, AncillaryChunksAreCappedAtTheLimit) {
    const Case c = greyCase(8, 5, 3, false);
    // Exactly the limit's number of ancillary chunks decodes, and one more is refused.
    for (int count : {kMaxPngAncillaryChunks, kMaxPngAncillaryChunks + 1}) {
        PngOptions options = c.options;
        options.before.assign(static_cast<std::size_t>(count), pngChunk("tEXt", "a"));
        options.before[0] = pngChunk("tEXt", std::string("a\0b", 3));
        const PictureResult result = decodePicture(pngFile(options, c.samples));
        EXPECT_EQ(result.ok(), count == kMaxPngAncillaryChunks) << count << result.error;
    }
}

// Rows told are rows done: the last one told already holds its final samples. A PNG not
// interlaced tells every kRowsTold rows and at its last, an interlaced one once, at the end; one
// refused partway takes its rows back before it goes.
TEST(PngDecoding, RowsAreToldAsTheyAreDone) {
    // Seven 16-bit columns make 15-byte filtered rows (a filter byte and 14 sample bytes). So cut
    // holds zlib data for only 20 of the 40 rows, and decoding fails after its first report at 16.
    const Case plain = greyCase(16, 7, 40, false), interlaced = greyCase(16, 7, 40, true);
    const std::string cut =
        pngFileWithData(plain.options, zlibCompress(std::string(20 * (1 + 7 * 2), '\0')));
    struct Row {
        const char* name;
        std::string file;
        std::vector<int> told;
    };
    // Expected reports: the plain file at 16, at 32 and at its last row, 40; the interlaced file
    // only once, when all 40 are done; the cut file at 16 and then the take-back.
    for (const Row& row : {Row{"plain", pngFile(plain.options, plain.samples), {16, 32, 40}},
                           Row{"interlaced", pngFile(interlaced.options, interlaced.samples), {40}},
                           Row{"cut short", cut, {16, kRowsTakenBack}}}) {
        SCOPED_TRACE(row.name);
        std::vector<int> told;
        std::vector<std::vector<std::uint16_t>> lastRows;
        const PictureResult result =
            decodePicture(std::as_bytes(std::span(row.file.data(), row.file.size())),
                          [&](const Picture& picture, int rows) {
                              told.push_back(rows);
                              // Only a positive count has a last row to copy.
                              if (rows > 0) {
                                  const auto last = picture.row16(rows - 1);
                                  lastRows.emplace_back(last.begin(), last.end());
                              }
                          });
        EXPECT_EQ(told, row.told);
        // A refused decode has no picture to compare the copies with.
        if (!result.ok())
            continue;
        // Each copy made when its count was reported must equal that row of the finished picture.
        // lastRows lines up with told because every count in a successful decode is positive.
        for (std::size_t k = 0; k < lastRows.size(); ++k) {
            const auto final = result.picture.row16(told[k] - 1);
            EXPECT_TRUE(std::equal(final.begin(), final.end(), lastRows[k].begin())) << told[k];
        }
    }
}
