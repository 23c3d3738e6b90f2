#include "placeholder_label.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <optional>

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

    void unload() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        face = nullptr;
        library = nullptr;
        bytes.clear();
        tried = false;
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
            std::optional<std::string> read = Files::readAll(file);
            if (!read || read->empty()) continue;
            bytes = std::move(*read);
            if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                                   &face) == 0) {
                return true;
            }
            face = nullptr;
            bytes.clear();
        }
        std::string tried;
        for (const std::string& file : files) tried += (tried.empty() ? "" : ", ") + file;
        log("texture: no font for the placeholder labels (tried %s); placeholders stay unlabelled",
            tried.empty() ? "nothing" : tried.c_str());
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

int advance(FT_Face face, unsigned char c) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return 0;
    return int(face->glyph->advance.x >> 6);
}

int widthOf(FT_Face face, const std::string& text) {
    int w = 0;
    for (unsigned char c : text) w += advance(face, c);
    return w;
}

// Lines of at most `maxWidth` pixels at the face's current size; a piece
// wider than a line is broken between characters.
std::vector<std::string> wrap(FT_Face face, const std::string& name, int maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    int lineWidth = 0;
    for (const std::string& piece : pieces(name)) {
        const int w = widthOf(face, piece);
        if (line.empty() || lineWidth + w <= maxWidth) {
            line += piece;
            lineWidth += w;
        } else {
            lines.push_back(std::move(line));
            line = piece;
            lineWidth = w;
        }
        while (lineWidth > maxWidth && line.size() > 1) {
            // Keep as many characters as fit (at least one), carry the rest.
            std::size_t keep = 0;
            int kept = 0;
            while (keep < line.size()) {
                const int a = advance(face, static_cast<unsigned char>(line[keep]));
                if (keep > 0 && kept + a > maxWidth) break;
                kept += a;
                ++keep;
            }
            if (keep >= line.size()) break;
            lines.push_back(line.substr(0, keep));
            line = line.substr(keep);
            lineWidth = widthOf(face, line);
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

    // The largest size at which every line fits.
    std::vector<std::string> lines;
    int lineHeight = 0;
    for (int px = std::min(kLargestPixels, maxHeight); px >= kSmallestPixels; --px) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) continue;
        lines = wrap(face, name, maxWidth);
        lineHeight = int(face->size->metrics.height >> 6);
        bool fits = int(lines.size()) * lineHeight <= maxHeight;
        for (const std::string& line : lines) fits = fits && widthOf(face, line) <= maxWidth;
        if (fits || px == kSmallestPixels) break;
    }
    if (lines.empty() || lineHeight <= 0) return true;

    const int ascender = int(face->size->metrics.ascender >> 6);
    const int blockHeight = int(lines.size()) * lineHeight;
    // A layer's middle is where the scene puts its things; its name goes to
    // its top edge, which more often shows.
    int top = height >= kLayerHeight ? margin + lineHeight / 2 : std::max(0, (height - blockHeight) / 2);
    for (const std::string& line : lines) {
        int penX = (width - widthOf(face, line)) / 2;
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
                        const int x = penX + g->bitmap_left + int(col);
                        if (x < 0 || x >= width) continue;
                        blend(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)], colour, src[col]);
                    }
                }
            }
            penX += int(g->advance.x >> 6);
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
