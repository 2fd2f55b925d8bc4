/*
 * Checks image decoding from bytes to RGBA8888 pixels, for PNG files and zlib-compressed PVR
 * textures. The helpers build inputs in layers: pixels go into a PVR container, which is
 * compressed and wrapped in a CCZ header, so a test can damage one layer and leave the others
 * valid. Refusals are matched by a piece of the error text, which ties each bad input to the check
 * meant to catch it. Inputs that claim large sizes run under a memory cap, and the last tests
 * cover when SDL_image gets loaded and reading rows into a wider buffer.
 */
#include "BoundedRun.h"
#include "TestSupport.h"

#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

using engine::ImageRGBA;

namespace {

// Lowest byte first, the order of the PVR header: 0x03525650 becomes 50 56 52 03, which is "PVR"
// followed by 3.
void putLittle32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}
// Highest byte first, the order of the CCZ header: 4096 becomes 00 00 10 00.
void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The defaults describe a valid 3 x 2 texture, matching the 24 bytes of sixPixels(). A test
// changes just the fields it is about.
struct PvrHeader {
    uint32_t version = 0x03525650;
    uint32_t flags = 0;
    uint64_t format = 0x0808080861626772ull;  // 'r','g','b','a', 8,8,8,8
    uint32_t channelType = 0;
    uint32_t height = 2;
    uint32_t width = 3;
    uint32_t metadataSize = 0;
};

// Writes the 52-byte header field by field, so struct padding and host byte order don't matter,
// then the pixels. Nothing checks that the pixels match the stated width and height, which lets a
// test make them disagree. With the defaults and sixPixels() the result is 52 + 24 = 76 bytes.
std::vector<uint8_t> makePvr(const PvrHeader& h, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    putLittle32(out, h.version);
    putLittle32(out, h.flags);
    // The 64-bit format goes out low half first, so the channel letters come before the four bit
    // counts.
    putLittle32(out, static_cast<uint32_t>(h.format));
    putLittle32(out, static_cast<uint32_t>(h.format >> 32));
    putLittle32(out, 0);
    putLittle32(out, h.channelType);
    putLittle32(out, h.height);
    putLittle32(out, h.width);
    for (int i = 0; i < 4; ++i) putLittle32(out, 1);
    putLittle32(out, h.metadataSize);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    // `size` goes in as the worst-case capacity and comes back as the bytes really written, hence
    // the resize afterwards.
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// A CCZ file around `payload`, stating `statedLength` as the uncompressed length.
std::vector<uint8_t> makeCcz(const std::vector<uint8_t>& payload, uint32_t statedLength, uint16_t compression = 0) {
    // The compression type is stored high byte first, so 1 is written as 0, 1.
    std::vector<uint8_t> out = {
        'C', 'C', 'Z', '!', static_cast<uint8_t>(compression >> 8), static_cast<uint8_t>(compression), 0, 2};
    // Four zero bytes and the stated length complete a 16-byte header; the zlib stream starts at
    // offset 16.
    putBig32(out, 0);
    putBig32(out, statedLength);
    std::vector<uint8_t> compressed = zlibCompress(payload);
    out.insert(out.end(), compressed.begin(), compressed.end());
    return out;
}

// Every pixel differs, so swapped or shifted pixels show up. Alpha runs from 255 down to 55 and is
// never 0, and green stays near 200 even where alpha is lower, so these are straight colours, not
// premultiplied ones.
std::vector<uint8_t> sixPixels() {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 6; ++i)
        pixels.insert(pixels.end(), {uint8_t(10 * i), uint8_t(200 - i), uint8_t(i), uint8_t(255 - 40 * i)});
    return pixels;
}

constexpr const char* IMAGE_LIBRARY = "libSDL2_image";
// Read before any test runs: mapped then means linked into the program.
const bool imageLibraryMappedAtStart = testsupport::isLibraryMapped(IMAGE_LIBRARY);

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
// After a failed read the test goes on with whatever is in `bytes`, so callers that depend on the
// size assert it themselves.
std::vector<uint8_t> readFixture(const std::string& name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(engine::FileUtils::readFileAtPath(testsupport::fixturePath("render/" + name), bytes));
    return bytes;
}

TEST(PvrCcz, RoundTripsPixelsAndMatchesTheSameTextureAsPng) {
    ImageRGBA image;
    image.width = 3;
    image.height = 2;
    image.pixels = sixPixels();
    std::vector<uint8_t> file = engine::encodePvrCcz(image);
    ImageRGBA decoded;
    std::string error;
    ASSERT_TRUE(engine::decodeImage(file.data(), file.size(), decoded, &error)) << error;
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.pixels, image.pixels);

    // The fixture was written by an independent encoder; it must decode to the PNG's pixels.
    std::vector<uint8_t> ccz = readFixture("sheet.pvr.ccz");
    std::vector<uint8_t> png = readFixture("sheet.png");
    ImageRGBA fromCcz;
    ImageRGBA fromPng;
    ASSERT_TRUE(engine::decodePvrCcz(ccz.data(), ccz.size(), fromCcz, &error)) << error;
    ASSERT_TRUE(engine::decodeImage(png.data(), png.size(), fromPng, &error)) << error;
    EXPECT_EQ(fromCcz.width, 64);
    EXPECT_EQ(fromCcz.height, 32);
    EXPECT_EQ(fromCcz.pixels, fromPng.pixels);
}

// Flag 0x02 marks the colours as multiplied by alpha, and decoding divides it out with rounding:
// 64 * 255 / 128 = 127.5 gives 128, and 32 * 255 / 128 = 63.75 gives 64. Alpha stays 128.
TEST(PvrCcz, PremultipliedPixelsComeOutStraight) {
    PvrHeader header;
    header.flags = 0x02;
    header.width = 1;
    header.height = 1;
    std::vector<uint8_t> pvr = makePvr(header, {64, 32, 0, 128});
    ImageRGBA decoded;
    ASSERT_TRUE(engine::decodePvrV3(pvr.data(), pvr.size(), decoded, nullptr));
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{128, 64, 0, 128}));
}

// Each case starts from a file that decodes and spoils one thing. The unspoiled file is decoded at
// the end, which shows that the refusals come from the damage and not from the helpers.
TEST(PvrCcz, RefusesBadHeadersBombsAndTruncation) {
    const std::vector<uint8_t> pvr = makePvr(PvrHeader(), sixPixels());
    const uint32_t length = static_cast<uint32_t>(pvr.size());
    const std::vector<uint8_t> good = makeCcz(pvr, length);

    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[3] = '?';
    // Half the file still holds the whole 16-byte header, so the failure comes from the zlib
    // stream ending early.
    std::vector<uint8_t> truncatedStream(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> corruptStream = good;
    // Starts at 18 to keep the CCZ header and the two-byte zlib header, and stops before the
    // four-byte checksum, so just the compressed data is damaged.
    for (size_t i = 18; i < corruptStream.size() - 4; ++i) corruptStream[i] ^= 0x5a;

    // A bomb: 16 MiB of zeros (a few kilobytes compressed) behind a header stating 4 KiB.
    const std::vector<uint8_t> bombPayload = makePvr(PvrHeader(), std::vector<uint8_t>(16u << 20, 0));
    // 4096 is large enough for a PVR header, so the stated length passes the minimum and the
    // refusal has to come from the output outgrowing it.
    const std::vector<uint8_t> bomb = makeCcz(bombPayload, 4096);

    PvrHeader bgra;
    bgra.format = 0x0808080861726762ull;  // 'b','g','r','a'
    PvrHeader compressedFormat;
    compressedFormat.format = 6;  // a block-compressed format id
    PvrHeader huge;
    // At four bytes a pixel this would be 40,000,000,000 bytes, more than 32 bits can hold, so the
    // sides must be checked before such a product is relied on.
    huge.width = 100000;
    huge.height = 100000;
    PvrHeader zeroWidth;
    zeroWidth.width = 0;
    PvrHeader floatChannels;
    floatChannels.channelType = 12;
    PvrHeader hugeMetadata;
    // Added to the 52-byte header in 32 bits, this would wrap round to 51 and look as if it
    // fitted.
    hugeMetadata.metadataSize = 0xffffffffu;
    PvrHeader swappedEndian;
    // The same four version bytes in reverse order.
    swappedEndian.version = 0x50565203;

    // States the true length, so the CCZ layer accepts the file and the refusal comes from the PVR
    // checks.
    auto wrapPvr = [](const PvrHeader& h, const std::vector<uint8_t>& pixels) {
        std::vector<uint8_t> inner = makePvr(h, pixels);
        return makeCcz(inner, static_cast<uint32_t>(inner.size()));
    };

    // `reasonPiece` must occur in the error text. Without it, a case refused for some other reason
    // would still pass.
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* reasonPiece;
    } cases[] = {
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "truncated"},
        {"wrong magic", wrongMagic, "magic"},
        {"bzip2 compression", makeCcz(pvr, length, 1), "not zlib"},
        {"stated length too small for a PVR", makeCcz(pvr, 20), "too small"},
        {"stated length over the cap", makeCcz(pvr, 0xffffffffu), "limit"},
        {"stream longer than stated", makeCcz(pvr, length - 8), "more than"},
        {"stream shorter than stated", makeCcz(pvr, length + 8), "expected"},
        {"truncated zlib stream", truncatedStream, "CCZ"},
        {"corrupt zlib stream", corruptStream, "CCZ"},
        {"zlib bomb", bomb, "more than 4096"},
        {"PVR in BGRA order", wrapPvr(bgra, sixPixels()), "RGBA8888"},
        {"PVR block-compressed", wrapPvr(compressedFormat, sixPixels()), "RGBA8888"},
        {"PVR of 100000 x 100000", wrapPvr(huge, sixPixels()), "outside"},
        {"PVR of zero width", wrapPvr(zeroWidth, {}), "outside"},
        {"PVR float channels", wrapPvr(floatChannels, sixPixels()), "channel type"},
        {"PVR pixels truncated", wrapPvr(PvrHeader(), std::vector<uint8_t>(10, 0)), "truncated"},
        {"PVR metadata past the end", wrapPvr(hugeMetadata, sixPixels()), "truncated"},
        {"PVR big-endian", wrapPvr(swappedEndian, sixPixels()), "not a PVR v3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImageRGBA out;
        // A leftover width, to prove that a failed decode resets the output and doesn't just leave
        // it untouched.
        out.width = 99;
        std::string error;
        EXPECT_FALSE(engine::decodePvrCcz(c.bytes.data(), c.bytes.size(), out, &error));
        EXPECT_NE(error.find(c.reasonPiece), std::string::npos) << error;
        EXPECT_EQ(out.width, 0);
        EXPECT_TRUE(out.pixels.empty());
    }
    ImageRGBA out;
    std::string error;
    EXPECT_TRUE(engine::decodePvrCcz(good.data(), good.size(), out, &error)) << error;
}

TEST(PngDecode, RefusesHostileSizesAndGarbage) {
    std::vector<uint8_t> png = readFixture("sheet.png");
    ASSERT_GT(png.size(), 24u);
    // IHDR width 100000: refused from the header, before any decoder allocates it.
    std::vector<uint8_t> wide = png;
    // The width sits at offset 16, after the 8-byte signature and the chunk's length and type,
    // high byte first: 0x000186a0 is 100000. The chunk's checksum no longer matches, yet the error
    // expected is the one about size.
    wide[16] = 0x00, wide[17] = 0x01, wide[18] = 0x86, wide[19] = 0xa0;
    // The signature and the whole IHDR chunk take 33 bytes, so the size is readable but no pixel
    // data follows.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
    std::vector<uint8_t> garbage(100, 0x42);

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* reasonPiece;
    } cases[] = {
        {"huge width", wide, "outside"},
        {"truncated PNG", truncated, "truncated"},
        {"not an image", garbage, "not a PNG"},
        {"empty", {}, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImageRGBA out;
        std::string error;
        // In the empty case the size is 0 and the pointer may be null.
        EXPECT_FALSE(engine::decodeImage(c.bytes.data(), c.bytes.size(), out, &error));
        EXPECT_NE(error.find(c.reasonPiece), std::string::npos) << error;
    }
}

// Other formats named ".png" reach no decoder (SDL_image would pick one by content: its SVG
// loader crashed, the others allocated the size their header claims), and PNG headers beyond
// the limits are refused before decoding.
TEST(PngDecode, OtherFormatsAndOversizedHeadersAreRefusedBeforeDecoding) {
    struct Case {
        const char* file;
        const char* reasonPiece;
    } cases[] = {
        {"svg.png", "not a PNG"},
        {"gif.png", "not a PNG"},
        {"bmp.png", "not a PNG"},
        {"pnm.png", "not a PNG"},
        {"xcf.png", "not a PNG"},
        {"png_too_many_pixels.png", "decodes to more than 64 MiB"},
        {"png_side_too_long.png", "outside 1..8192"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = readFixture(std::string("hostile/") + c.file);
        ASSERT_FALSE(bytes.empty());
        // Under an address-space cap far below what the claimed sizes would take.
        const testsupport::BoundedResult run = testsupport::runBounded(
            [&] {
                ImageRGBA out;
                std::string error;
                // Counts as refused only if the call fails, the reason matches and no pixels are
                // left behind.
                const bool refused = !engine::decodeImage(bytes.data(), bytes.size(), out, &error) &&
                                     error.find(c.reasonPiece) != std::string::npos && out.pixels.empty();
                // The verdict goes back as a status number, so the error text is printed here to
                // explain a failure.
                if (!refused) std::fprintf(stderr, "%s\n", error.c_str());
                return refused ? 0 : 1;
            },
            5.0, testsupport::addressSanitizerOn() ? 0 : 48ull << 20);
        // Needs both a normal exit and status 0, so a crash fails the test just as a wrong answer
        // does.
        EXPECT_TRUE(run.exited && run.status == 0) << run.describe();
    }
}

// A header claiming the largest payload over a few bytes of data: only what those bytes can
// inflate to is allocated, so the refusal fits in a few MiB of address space.
TEST(PvrCczDecode, ALyingLengthAllocatesOnlyWhatTheDataCanFill) {
    std::vector<uint8_t> bytes = readFixture("hostile/ccz_claims_64mib.pvr.ccz");
    // A CCZ header is 16 bytes; a shorter file would be refused before its stated length mattered.
    ASSERT_GE(bytes.size(), 16u);
    if (testsupport::addressSanitizerOn())
        GTEST_SKIP() << "an address-space cap needs a build without AddressSanitizer";
    const testsupport::BoundedResult run = testsupport::runBounded(
        [&] {
            ImageRGBA out;
            std::string error;
            // 67108864 is 64 MiB, four times the 16 MiB cap below. Reaching this message, and not
            // an allocation failure, shows the claimed size was never reserved.
            const bool refused = !engine::decodePvrCcz(bytes.data(), bytes.size(), out, &error) &&
                                 error.find("expected 67108864") != std::string::npos;
            if (!refused) std::fprintf(stderr, "%s\n", error.c_str());
            return refused ? 0 : 1;
        },
        5.0, 16ull << 20);
    EXPECT_TRUE(run.exited && run.status == 0) << run.describe();
}

}  // namespace

// SDL_image is mapped by the first picture that only it reads (an indexed PNG here), never by the
// 8-bit RGBA PNGs and ".pvr.ccz" textures that libpng and zlib read by themselves.
TEST(ImageReader, SdlImageIsLoadedOnlyForThePicturesOnlyItReads) {
    EXPECT_FALSE(imageLibraryMappedAtStart) << "mapped before any test ran: linked rather than loaded";
    // ctest runs each test in its own process; a run of the whole binary shares one.
    if (testsupport::isLibraryMapped(IMAGE_LIBRARY)) GTEST_SKIP() << "an earlier test of this process loaded it";
    ImageRGBA image;
    std::string error;
    for (const char* name : {"sheet.png", "sheet.pvr.ccz"}) {
        const std::vector<uint8_t> file = readFixture(name);
        ASSERT_TRUE(engine::decodeImage(file.data(), file.size(), image, &error)) << name << ": " << error;
    }
    // Must come before the indexed PNG is decoded, since that is what loads the library.
    EXPECT_FALSE(testsupport::isLibraryMapped(IMAGE_LIBRARY));
    const std::vector<uint8_t> indexed = readFixture("sheet_palette.png");
    ASSERT_TRUE(engine::decodeImage(indexed.data(), indexed.size(), image, &error)) << error;
    EXPECT_TRUE(testsupport::isLibraryMapped(IMAGE_LIBRARY));
}

// Rows written in place (a texture's own memory, wider than the picture) hold exactly what a
// whole decode gives, on each path: 8-bit RGBA PNG straight from libpng, an indexed PNG through
// SDL_image's conversion, and a ".pvr.ccz"; the bytes past each row are left alone.
TEST(ImageReader, RowsAtAWiderPitchMatchTheWholeDecode) {
    // All three fixtures hold the same picture, so one decode of the RGBA PNG serves as the
    // reference for each.
    ImageRGBA reference;
    std::string error;
    const std::vector<uint8_t> png = readFixture("sheet.png");
    ASSERT_TRUE(engine::decodeImage(png.data(), png.size(), reference, &error)) << error;
    for (const char* name : {"sheet.png", "sheet_palette.png", "sheet.pvr.ccz"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = readFixture(name);
        engine::ImageReader reader;
        ASSERT_TRUE(reader.open(file.data(), file.size(), &error)) << error;
        ASSERT_EQ(reader.getWidth(), reference.width);
        ASSERT_EQ(reader.getHeight(), reference.height);
        const size_t rowBytes = static_cast<size_t>(reference.width) * 4;
        // Twelve spare bytes, or three pixels, per row: at width 64 a row has 256 bytes and the
        // next starts at 268.
        const size_t pitch = rowBytes + 12;
        // The 0xA5 fill makes a write past the end of a row visible in the spare bytes.
        std::vector<uint8_t> rows(pitch * static_cast<size_t>(reference.height), 0xA5);
        ASSERT_TRUE(reader.readRows(rows.data(), pitch, &error)) << error;
        for (int y = 0; y < reference.height; ++y) {
            const uint8_t* row = rows.data() + pitch * static_cast<size_t>(y);
            EXPECT_EQ(std::memcmp(row, reference.pixels.data() + rowBytes * static_cast<size_t>(y), rowBytes), 0) << y;
            EXPECT_EQ(std::vector<uint8_t>(row + rowBytes, row + pitch), std::vector<uint8_t>(12, 0xA5)) << y;
        }
        // Reading uses up the open picture; a second read needs another open().
        EXPECT_FALSE(reader.readRows(rows.data(), pitch, &error)) << "one read per open";
    }
}
