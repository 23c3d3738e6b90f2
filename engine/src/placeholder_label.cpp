#include "placeholder_label.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "engine/files.h"
#include "engine/log.h"

namespace eng {

namespace {

// Debian's fonts-dejavu-core.
const std::vector<std::string>& systemFontFiles() {
    static const std::vector<std::string> files = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    };
    return files;
}

// A font file larger than this is not read.
constexpr std::size_t kLargestFontBytes = 32u << 20;
// Labels bigger than this only crowd a full-screen picture.
constexpr int kLargestPixels = 36;
// Pictures at least this high are layers of a scene.
constexpr int kLayerHeight = 256;
// Below this a name is not worth setting; it is clipped instead.
constexpr int kSmallestPixels = 7;

struct Font {
    std::mutex mutex;
    std::vector<std::string> files = systemFontFiles();
    bool tried = false;
    std::string bytes;  // FreeType reads the face from here for its whole life
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool measured = false;
    std::array<int, 256> units{};

    void unload() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        face = nullptr;
        library = nullptr;
        bytes.clear();
        tried = false;
        measured = false;
    }

    bool load() {
        if (tried) return face != nullptr;
        tried = true;
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            log("texture: FreeType does not start; placeholders stay unlabelled");
            return false;
        }
        for (const std::string& file : files) {
            ReadResult read = Files::read(file, kLargestFontBytes);
            if (!read || read.data.empty()) continue;
            bytes = std::move(read.data);
            if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                                   &face) == 0) {
                return true;
            }
            face = nullptr;
            bytes.clear();
        }
        std::string list;
        for (const std::string& file : files) list += (list.empty() ? "" : ", ") + file;
        log("texture: no font for the placeholder labels (tried %s); placeholders stay unlabelled",
            list.empty() ? "nothing" : list.c_str());
        return false;
    }
};

Font& font() {
    static Font* f = new Font;
    return *f;
}

std::vector<std::string> pieces(const std::string& name) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : name) {
        cur += c;
        if (c == '_' || c == '-' || c == '.') {
            out.push_back(std::move(cur));
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Widths come from the font's own advances scaled to the size (the hinted
// glyphs drawn differ by a fraction of a pixel), so that trying every size
// costs no glyph loading.
struct Measure {
    const std::array<int, 256>& units;  // advance of each byte in font units
    double perUnit;                     // pixels per font unit at the size

    int width(const std::string& text) const {
        long sum = 0;
        for (unsigned char c : text) sum += units[c];
        return int(std::ceil(double(sum) * perUnit));
    }
};

// Lines of at most `maxWidth` pixels; a piece wider than a line is broken
// between characters.
std::vector<std::string> wrap(const Measure& m, const std::string& name, int maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : pieces(name)) {
        if (line.empty() || m.width(line + piece) <= maxWidth) {
            line += piece;
        } else {
            lines.push_back(std::move(line));
            line = piece;
        }
        while (line.size() > 1 && m.width(line) > maxWidth) {
            // Keep as many characters as fit (at least one), carry the rest.
            std::size_t keep = 1;
            while (keep < line.size() && m.width(line.substr(0, keep + 1)) <= maxWidth) ++keep;
            lines.push_back(line.substr(0, keep));
            line = line.substr(keep);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

void blend(std::uint32_t& dst, std::uint32_t colour, unsigned coverage) {
    if (coverage == 0) return;
    auto mix = [coverage](std::uint32_t s, std::uint32_t d) {
        return (s * coverage + d * (255 - coverage) + 127) / 255;
    };
    std::uint32_t out = 0;
    for (int shift : {24, 16, 8, 0}) out |= mix((colour >> shift) & 0xff, (dst >> shift) & 0xff) << shift;
    dst = out;
}

}  // namespace

bool drawPlaceholderLabel(std::vector<std::uint32_t>& pixels, int width, int height, int margin,
                          const std::string& name, std::uint32_t colour) {
    Font& f = font();
    std::lock_guard lock(f.mutex);
    if (!f.load() || name.empty()) return f.face != nullptr;
    const int maxWidth = width - 2 * margin, maxHeight = height - 2 * margin;
    if (maxWidth <= 0 || maxHeight <= 0 || pixels.size() < std::size_t(width) * std::size_t(height)) return true;
    FT_Face face = f.face;

    if (!f.measured) {
        for (int c = 0; c < 256; ++c)
            f.units[std::size_t(c)] =
                FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_SCALE) == 0 ? int(face->glyph->advance.x) : 0;
        f.measured = true;
    }
    const double unitsPerEm = face->units_per_EM > 0 ? double(face->units_per_EM) : 2048.0;

    // The largest size at which every line fits.
    std::vector<std::string> lines;
    int px = std::min(kLargestPixels, maxHeight);
    for (; px >= kSmallestPixels; --px) {
        const Measure m{f.units, px / unitsPerEm};
        lines = wrap(m, name, maxWidth);
        bool fits = int(lines.size()) * int(std::ceil(face->height * m.perUnit)) <= maxHeight;
        for (const std::string& line : lines) fits = fits && m.width(line) <= maxWidth;
        if (fits || px == kSmallestPixels) break;
    }
    px = std::max(px, kSmallestPixels);
    if (lines.empty() || FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) return true;
    const Measure m{f.units, px / unitsPerEm};
    const int lineHeight = int(std::ceil(face->height * m.perUnit));

    const int ascender = int(face->size->metrics.ascender >> 6);
    const int blockHeight = int(lines.size()) * lineHeight;
    // A layer's middle is where the scene puts its things; its name goes to
    // its top edge, which more often shows.
    int top = height >= kLayerHeight ? margin + lineHeight / 2 : std::max(0, (height - blockHeight) / 2);
    for (const std::string& line : lines) {
        double penX = (width - m.width(line)) / 2;
        const int baseline = top + ascender;
        for (unsigned char c : line) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                for (unsigned row = 0; row < bm.rows; ++row) {
                    const int y = baseline - g->bitmap_top + int(row);
                    if (y < 0 || y >= height) continue;
                    const unsigned char* src = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const int x = int(std::lround(penX)) + g->bitmap_left + int(col);
                        if (x < 0 || x >= width) continue;
                        blend(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)], colour, src[col]);
                    }
                }
            }
            penX += f.units[c] * m.perUnit;
        }
        top += lineHeight;
    }
    return true;
}

void setLabelFontFiles(std::vector<std::string> files) {
    Font& f = font();
    std::lock_guard lock(f.mutex);
    f.unload();
    f.files = files.empty() ? systemFontFiles() : std::move(files);
}

}  // namespace eng
