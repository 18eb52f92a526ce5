// make_icons: turns the icon art in window/icon/ into the files a desktop
// wants, at build time, with nothing but the standard library.
//
//   make_icons ico OUT.ico BITS ART.xpm [BITS ART.xpm ...]
//       one Windows icon, one image per ART in the order given, each as a
//       classic palette bitmap of BITS (1 or 4) bits per pixel with an AND
//       mask for the transparent pixels
//   make_icons png OUT.png SIZE ART.xpm
//       one PNG of SIZE x SIZE pixels; SIZE must be a whole multiple of the
//       art's size, and every pixel of the art becomes a square block
//
// The art is XPM with one character per pixel and colours given as #RRGGBB
// or None. A colour that the icon's fixed palette lacks is an error, not a
// nearest match, so the .ico holds exactly the art. PNG data is written as
// stored (uncompressed) deflate blocks: the files stay byte-for-byte
// reproducible without a compression library, and the package compresses
// them anyway.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each command reads its art into memory, encodes it into a byte buffer and writes that buffer out
// as the last step, so bad input is reported before the output file is opened. readXpm does the
// checking that the encoders rely on: positive sizes, complete rows and palette indexes that
// exist. The icon path maps each pixel's colour to a fixed palette, while the PNG path keeps the
// art's own palette and indexes. Failures travel as exceptions to main, which prints them and
// returns 1.
struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t alpha = 0;  // 0 transparent, 255 opaque
    // Alpha takes part in the comparison, so transparent black, the default value, differs from
    // the opaque black in the icon palettes.
    bool operator==(const Colour&) const = default;
};

// The art: a palette and one palette index per pixel, row by row from the top.
struct Art {
    // The path the art was read from, kept so that later errors can name the file.
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<Colour> palette;
    // Holds width * height entries once readXpm returns, each a valid index into palette. One byte
    // is enough because readXpm accepts at most 256 colours.
    std::vector<std::uint8_t> pixels;

    // Does no range check; x and y must lie inside the art.
    const Colour& at(int x, int y) const {
        return palette[pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x)]];
    }
};

// The colours of a classic 1-bit and 4-bit Windows icon; index 0 is black,
// which transparent pixels take so that the AND mask alone decides them.
constexpr std::array<Colour, 2> kPalette1{{
    {0x00, 0x00, 0x00, 255},
    {0xFF, 0xFF, 0xFF, 255},
}};
// The position of a colour is the value stored in the bitmap, and iconImage writes this same array
// as the image's colour table, so the two agree whatever the order after index 0. It needs all 16
// entries, because the image header leaves the colour count at its default for 4 bits.
constexpr std::array<Colour, 16> kPalette4{{
    {0x00, 0x00, 0x00, 255},
    {0x80, 0x00, 0x00, 255},
    {0x00, 0x80, 0x00, 255},
    {0x80, 0x80, 0x00, 255},
    {0x00, 0x00, 0x80, 255},
    {0x80, 0x00, 0x80, 255},
    {0x00, 0x80, 0x80, 255},
    {0xC0, 0xC0, 0xC0, 255},
    {0x80, 0x80, 0x80, 255},
    {0xFF, 0x00, 0x00, 255},
    {0x00, 0xFF, 0x00, 255},
    {0xFF, 0xFF, 0x00, 255},
    {0x00, 0x00, 0xFF, 255},
    {0xFF, 0x00, 0xFF, 255},
    {0x00, 0xFF, 0xFF, 255},
    {0xFF, 0xFF, 0xFF, 255},
}};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// The whole text must be a decimal number: "32x", "+32", the empty text and a value too large for
// int all fail. A minus sign is accepted, so callers check the range themselves.
int parseInt(std::string_view text, const std::string& what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        fail(what + ": not a number: " + std::string(text));
    }
    return value;
}

// Splits at runs of spaces and tabs; blank text gives an empty list. The words are views into the
// caller's text, which must outlive them.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) return words;
        // After the last word the search returns npos, the largest size_t, and the minimum turns
        // that into the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
        words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
}

// None becomes the default Colour, whose alpha is 0; any hex colour is fully opaque. "#FF8000"
// gives 255, 128, 0.
Colour parseColour(std::string_view text, const std::string& where) {
    if (text == "None" || text == "none") return {};
    if (text.size() != 7 || text[0] != '#') {
        fail(where + ": colour must be #RRGGBB or None, not " + std::string(text));
    }
    const auto channel = [&](std::size_t at) {
        unsigned value = 0;
        const char* first = text.data() + at;
        // Both characters must be consumed, so "#F" followed by a non-digit fails instead of being
        // read as one digit. The size check above guarantees that two characters are there.
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        if (error != std::errc{} || end != first + 2)
            fail(where + ": bad colour " + std::string(text));
        return static_cast<std::uint8_t>(value);
    };
    return {channel(1), channel(3), channel(5), 255};
}

// Reads the quoted strings of an XPM file: values, colours, then pixel rows.
Art readXpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path + ": cannot open");
    // Owns the characters that the views in strings, values and colour point into, so it must live
    // until parsing ends.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    std::vector<std::string_view> strings;
    const std::string_view all(text);
    for (std::size_t pos = 0; pos < all.size();) {
        if (all.compare(pos, 2, "/*") == 0) {
            const std::size_t end = all.find("*/", pos + 2);
            if (end == std::string_view::npos) fail(path + ": unterminated comment");
            pos = end + 2;
        } else if (all[pos] == '"') {
            const std::size_t end = all.find('"', pos + 1);
            if (end == std::string_view::npos) fail(path + ": unterminated string");
            strings.push_back(all.substr(pos + 1, end - pos - 1));
            pos = end + 1;
        } else {
            ++pos;
        }
    }
    if (strings.empty()) fail(path + ": no XPM values line");

    const auto values = splitWords(strings[0]);
    // Words after the first four are ignored.
    if (values.size() < 4) fail(path + ": XPM values line needs width, height, colours, chars");
    Art art;
    art.name = path;
    art.width = parseInt(values[0], path);
    art.height = parseInt(values[1], path);
    const int colours = parseInt(values[2], path);
    if (parseInt(values[3], path) != 1) fail(path + ": only one character per pixel is supported");
    // Positive values make the casts to size_t below sound, and the limit of 256 lets a palette
    // index fit in one byte.
    if (art.width <= 0 || art.height <= 0 || colours <= 0 || colours > 256) {
        fail(path + ": bad XPM values line");
    }
    // Once this holds, every index into strings below is in range. For 3 colours and 32 rows the
    // file must have 1 + 3 + 32 = 36 strings.
    if (strings.size() !=
        1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(art.height)) {
        fail(path + ": expected " + std::to_string(colours) + " colours and " +
             std::to_string(art.height) + " rows");
    }

    std::map<char, std::uint8_t> indexOf;
    for (int i = 0; i < colours; ++i) {
        const std::string_view line = strings[1 + static_cast<std::size_t>(i)];
        const std::string where = path + ": colour line " + std::to_string(i + 1);
        if (line.empty()) fail(where + ": empty");
        // The pixel character is cut off before splitting because it may itself be a space, which
        // splitWords would drop. "  c None" with a space as its character still yields "c" and
        // "None".
        const auto keys = splitWords(line.substr(1));
        std::string_view colour;
        // Keys and values come in pairs; keys other than "c" are passed over, and a later "c"
        // replaces an earlier one.
        for (std::size_t k = 0; k + 1 < keys.size(); k += 2) {
            if (keys[k] == "c") colour = keys[k + 1];
        }
        if (colour.empty()) fail(where + ": no 'c' colour");
        // emplace leaves an existing entry alone and reports false, which reveals the duplicate.
        if (!indexOf.emplace(line[0], static_cast<std::uint8_t>(i)).second) {
            fail(where + ": character used twice");
        }
        // One entry is added per colour line, so its position equals the index i stored in the
        // map.
        art.palette.push_back(parseColour(colour, where));
    }

    for (int y = 0; y < art.height; ++y) {
        const std::string_view row = strings[1 + static_cast<std::size_t>(colours + y)];
        // Exact row widths let a pixel be found later as y * width + x.
        if (row.size() != static_cast<std::size_t>(art.width)) {
            fail(path + ": row " + std::to_string(y + 1) + " is not " + std::to_string(art.width) +
                 " pixels wide");
        }
        for (const char c : row) {
            const auto found = indexOf.find(c);
            if (found == indexOf.end()) {
                fail(path + ": row " + std::to_string(y + 1) + " uses an undefined colour");
            }
            art.pixels.push_back(found->second);
        }
    }
    return art;
}

// A buffer that grows only at its end. The names give the byte order: le for the icon format, be
// for PNG. le16(0x1234) stores 34 12, and be32(1) stores 00 00 00 01.
class Bytes {
public:
    // Keeps the low eight bits and drops the rest.
    void u8(unsigned v) { data_.push_back(static_cast<std::uint8_t>(v)); }
    void le16(unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8 & 0xFF);
    }
    void le32(std::uint32_t v) {
        le16(v & 0xFFFF);
        le16(v >> 16);
    }
    void be32(std::uint32_t v) {
        u8(v >> 24);
        u8(v >> 16 & 0xFF);
        u8(v >> 8 & 0xFF);
        u8(v & 0xFF);
    }
    void append(std::span<const std::uint8_t> bytes) {
        data_.insert(data_.end(), bytes.begin(), bytes.end());
    }
    void append(std::string_view text) { data_.insert(data_.end(), text.begin(), text.end()); }
    // Valid only until the next write to the buffer, which may move the storage.
    std::span<const std::uint8_t> view() const { return data_; }
    std::size_t size() const { return data_.size(); }

private:
    std::vector<std::uint8_t> data_;
};

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto data = bytes.view();
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // A failed open leaves the stream in a failed state in which write does nothing, so this test
    // covers opening as well.
    if (!out) fail(path + ": cannot write");
}

// One icon image: BITMAPINFOHEADER, palette, colour bitmap and AND mask,
// both bottom-up with rows padded to four bytes.
Bytes iconImage(const Art& art, int bits) {
    const std::span<const Colour> palette =
        bits == 1 ? std::span<const Colour>(kPalette1) : std::span<const Colour>(kPalette4);
    const auto rowBytes = [](int width, int bitsPerPixel) {
        // Rounds the bits of a row up to whole 32-bit units. A 48-pixel row takes 192 bits, 24
        // bytes, at 4 bits per pixel, and 8 bytes in the mask although 6 would hold it.
        return static_cast<std::size_t>((width * bitsPerPixel + 31) / 32 * 4);
    };
    const std::size_t colourRow = rowBytes(art.width, bits);
    const std::size_t maskRow = rowBytes(art.width, 1);
    // Both buffers start as zeros: pixels are only ever OR-ed in, row padding stays zero, and a
    // zero mask bit means opaque.
    std::vector<std::uint8_t> colour(colourRow * static_cast<std::size_t>(art.height));
    std::vector<std::uint8_t> mask(maskRow * static_cast<std::size_t>(art.height));

    for (int y = 0; y < art.height; ++y) {
        // Flips the picture for bottom-up storage: in art 32 pixels high, row 0 goes to row 31.
        const std::size_t row = static_cast<std::size_t>(art.height - 1 - y);
        for (int x = 0; x < art.width; ++x) {
            const Colour& pixel = art.at(x, y);
            const auto ux = static_cast<std::size_t>(x);
            unsigned index = 0;
            if (pixel.alpha == 0) {
                // The leftmost pixel is the highest bit. For x = 10 this sets 0x80 >> 2 = 0x20 in
                // byte 1 of the row.
                mask[row * maskRow + ux / 8] |= static_cast<std::uint8_t>(0x80u >> (ux % 8));
            } else if (pixel.alpha == 255) {
                while (index < palette.size() && !(palette[index] == pixel)) ++index;
                if (index == palette.size()) {
                    std::ostringstream what;
                    what << art.name << ": pixel (" << x << ", " << y
                         << ") has a colour outside the " << (1u << bits) << "-colour icon palette";
                    fail(what.str());
                }
            } else {
                fail(art.name + ": partly transparent pixels have no place in an icon");
            }
            const unsigned perByte = 8u / static_cast<unsigned>(bits);
            // The left pixel of a byte takes its high bits. At 4 bits, even x shifts by 4 and odd
            // x by 0; at 1 bit, the shift runs from 7 down to 0.
            const unsigned shift =
                8u - static_cast<unsigned>(bits) * (static_cast<unsigned>(ux % perByte) + 1u);
            colour[row * colourRow + ux / perByte] |= static_cast<std::uint8_t>(index << shift);
        }
    }

    Bytes image;
    // The header's own size in bytes, by which a reader finds the palette after it.
    image.le32(40);
    image.le32(static_cast<std::uint32_t>(art.width));
    image.le32(static_cast<std::uint32_t>(art.height * 2));  // colour bitmap and mask
    image.le16(1);
    image.le16(static_cast<unsigned>(bits));
    image.le32(0);  // BI_RGB
    // Header and palette are not counted. A 32 x 32 image at 4 bits gives 512 + 128 = 640.
    image.le32(static_cast<std::uint32_t>(colour.size() + mask.size()));
    // Two resolutions, then the number of colours used and of important ones. Zero colours used
    // stands for the full 2 or 16, which is what the loop below writes.
    image.le32(0);
    image.le32(0);
    image.le32(0);
    image.le32(0);
    for (const Colour& entry : palette) {
        // Bitmap palettes store blue first and end each entry with a reserved zero byte.
        image.u8(entry.b);
        image.u8(entry.g);
        image.u8(entry.r);
        image.u8(0);
    }
    // The format expects the colour bitmap before the mask; nothing in the header marks the
    // boundary.
    image.append(colour);
    image.append(mask);
    return image;
}

// One image of the icon. bits must be 1 or 4, which run checks; iconImage would pair any value but
// 1 with the 16-colour palette.
struct IconPart {
    int bits;
    Art art;
};

// Images are encoded first because the directory at the front states the size and position of each
// one.
Bytes icoFile(const std::vector<IconPart>& parts) {
    std::vector<Bytes> images;
    for (const IconPart& part : parts) images.push_back(iconImage(part.art, part.bits));

    Bytes file;
    file.le16(0);
    file.le16(1);  // icon, not cursor
    file.le16(static_cast<unsigned>(parts.size()));
    // The first image follows the 6-byte file header and one 16-byte entry per image: at byte 38
    // for two images. If that image is 32 x 32 at 4 bits, it has 40 + 64 + 640 = 744 bytes and the
    // second starts at 782.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Art& art = parts[i].art;
        // A directory entry has one byte for each dimension, with 256 as the largest size it can
        // express.
        if (art.width > 256 || art.height > 256) fail(art.name + ": too large for an icon");
        file.u8(static_cast<unsigned>(art.width) & 0xFF);  // 0 means 256
        file.u8(static_cast<unsigned>(art.height) & 0xFF);
        file.u8(1u << parts[i].bits);  // 2 or 16 colours
        file.u8(0);
        file.le16(1);
        file.le16(static_cast<unsigned>(parts[i].bits));
        file.le32(static_cast<std::uint32_t>(images[i].size()));
        file.le32(offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    // Must follow the order of the directory entries, since the offsets were added up in that
    // order.
    for (const Bytes& image : images) file.append(image.view());
    return file;
}

// The CRC that PNG prescribes, worked bit by bit from the low end, with the register inverted at
// the start and at the end.
std::uint32_t crc32(std::span<const std::uint8_t> data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The checksum that ends a zlib stream. Reducing at each step keeps both sums below 65521, so they
// fit the two 16-bit halves; empty data gives 1, and the single byte 0x61 gives 0x00620062.
std::uint32_t adler32(std::span<const std::uint8_t> data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

// The length counts the body alone, while the CRC covers the type and the body; typed joins those
// two so that the CRC can run over one span.
void pngChunk(Bytes& file, std::string_view type, const Bytes& body) {
    Bytes typed;
    typed.append(type);
    typed.append(body.view());
    file.be32(static_cast<std::uint32_t>(body.size()));
    file.append(typed.view());
    file.be32(crc32(typed.view()));
}

// A palette PNG of the art, each pixel repeated scale x scale times.
Bytes pngFile(const Art& art, int scale) {
    const int width = art.width * scale;
    const int height = art.height * scale;

    Bytes raw;
    for (int y = 0; y < height; ++y) {
        // PNG puts a filter byte before every row, so raw holds (width + 1) * height bytes.
        raw.u8(0);  // filter: none
        for (int x = 0; x < width; ++x) {
            // Integer division repeats the pixels: at scale 4, output columns 0 to 3 read art
            // column 0, and rows work the same way.
            raw.u8(art.pixels[static_cast<std::size_t>(y / scale) *
                                  static_cast<std::size_t>(art.width) +
                              static_cast<std::size_t>(x / scale)]);
        }
    }

    Bytes zlib;
    // The two zlib header bytes announce deflate with a 32 KB window; read as one big-endian
    // number they must be divisible by 31, and 0x7801 = 31 * 991 is.
    zlib.u8(0x78);
    zlib.u8(0x01);
    const auto data = raw.view();
    // A stored block gives its length in 16 bits, so this is the most it can carry. A 256 x 256
    // picture has 257 * 256 = 65792 raw bytes and needs two blocks, of 65535 and 257.
    constexpr std::size_t kBlock = 65535;
    for (std::size_t at = 0; at < data.size(); at += kBlock) {
        const std::size_t length = std::min(kBlock, data.size() - at);
        // The three header bits take a whole byte because the length of a stored block starts on a
        // byte boundary. Only the block that reaches the end of the data carries the final flag.
        zlib.u8(at + length == data.size() ? 1 : 0);  // BFINAL, BTYPE stored
        zlib.le16(static_cast<unsigned>(length));
        // The length's complement, which a decoder compares with the length.
        zlib.le16(static_cast<unsigned>(~length & 0xFFFF));
        zlib.append(data.subspan(at, length));
    }
    // Computed over the raw rows, not over the blocks, and stored high byte first, unlike the
    // lengths above.
    zlib.be32(adler32(data));

    Bytes header;
    header.be32(static_cast<std::uint32_t>(width));
    header.be32(static_cast<std::uint32_t>(height));
    header.u8(8);  // bits per palette index
    header.u8(3);  // palette colour
    // Compression, filter method and interlacing; zero is deflate, the standard filters and no
    // interlacing.
    header.u8(0);
    header.u8(0);
    header.u8(0);
    Bytes colours;
    Bytes alphas;
    // Keeps the order of the art's palette, so the indexes in the pixel rows can be written
    // unchanged and the n-th alpha belongs to the n-th colour.
    for (const Colour& entry : art.palette) {
        colours.u8(entry.r);
        colours.u8(entry.g);
        colours.u8(entry.b);
        alphas.u8(entry.alpha);
    }

    Bytes file;
    // The fixed signature that opens every PNG.
    file.append(std::string_view("\x89PNG\r\n\x1a\n", 8));
    // The order matters: the header comes first, the transparency refers to the palette before it,
    // and both must precede the pixel data.
    pngChunk(file, "IHDR", header);
    pngChunk(file, "PLTE", colours);
    pngChunk(file, "tRNS", alphas);
    pngChunk(file, "IDAT", zlib);
    pngChunk(file, "IEND", Bytes{});
    return file;
}

int run(std::span<char*> args) {
    const std::string usage =
        "usage: make_icons ico OUT.ico BITS ART.xpm [BITS ART.xpm ...]\n"
        "       make_icons png OUT.png SIZE ART.xpm";
    // args[0] is the program name, so three entries are the least that make args[1] and args[2]
    // valid.
    if (args.size() < 3) fail(usage);
    const std::string_view command = args[1];
    const std::string out = args[2];

    // Three leading entries plus whole pairs make an odd total; an even one means that a BITS or
    // an ART is missing, and falls through to the usage error.
    if (command == "ico" && args.size() >= 5 && args.size() % 2 == 1) {
        std::vector<IconPart> parts;
        for (std::size_t i = 3; i < args.size(); i += 2) {
            const int bits = parseInt(args[i], "BITS");
            if (bits != 1 && bits != 4) fail("BITS must be 1 or 4");
            parts.push_back({bits, readXpm(args[i + 1])});
        }
        writeFile(out, icoFile(parts));
        return 0;
    }
    if (command == "png" && args.size() == 5) {
        const int size = parseInt(args[3], "SIZE");
        const Art art = readXpm(args[4]);
        if (art.width != art.height) fail(art.name + ": art is not square");
        // readXpm guarantees a width above zero, so the remainder is defined. Art of 32 pixels
        // allows 128, at scale 4, but not 48.
        if (size <= 0 || size % art.width != 0) {
            fail("SIZE " + std::to_string(size) + " is not a whole multiple of " + art.name +
                 "'s " + std::to_string(art.width) + " pixels");
        }
        writeFile(out, pngFile(art, size / art.width));
        return 0;
    }
    // Reached by an unknown command or a wrong number of arguments. fail does not return, so no
    // value is needed here.
    fail(usage);
}

}  // namespace

// The single place where errors are caught: the message goes to standard error and exit status 1
// tells the calling build step that it failed.
int main(int argc, char** argv) {
    try {
        return run(std::span<char*>(argv, static_cast<std::size_t>(argc)));
    } catch (const std::exception& error) {
        std::cerr << "make_icons: " << error.what() << '\n';
        return 1;
    }
}
