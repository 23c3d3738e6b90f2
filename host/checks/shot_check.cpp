// shot_check DIR COLOURS REGION MIN ABSENT SHOT...
//
// Looks for pictures drawn in flat colours in a row of the runner's
// screenshots (DIR/SHOT.png): within REGION ("x0,y0,x1,y1", pixels, top-left
// origin, x1 and y1 excluded) every SHOT must have at least MIN pixels of
// one of COLOURS ("RRGGBB,RRGGBB,..."), and each SHOT must differ from the
// one before it in at least MIN / 10 such pixels (what is drawn moved). The
// ABSENT shot ("-" for none) must have none of them there, so that the
// colours are known to come from what appeared, not from the placeholders.
// Exits 0 when all holds, 1 with the reasons otherwise, 2 on wrong use.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace {

struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<long> numbers(const std::string& text, int base) {
    std::vector<long> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        char* end = nullptr;
        long v = std::strtol(part.c_str(), &end, base);
        if (part.empty() || *end != '\0') return {};
        out.push_back(v);
    }
    return out;
}

// Per pixel of the region, whether it has one of the colours; empty when the
// shot cannot be read.
std::vector<char> mask(const std::string& path, const std::vector<long>& colours, const Region& r, bool& ok) {
    eng::Image* img = eng::Image::fromPngFile(path);
    ok = img && img->width() >= r.x1 && img->height() >= r.y1;
    std::vector<char> m;
    if (!ok) {
        std::fprintf(stderr, "shot_check: cannot read %s, or it is smaller than the region\n", path.c_str());
        return m;
    }
    const auto& px = img->pixels();
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const std::uint8_t* p = &px[(std::size_t(y) * std::size_t(img->width()) + std::size_t(x)) * 4];
            long rgb = (long(p[0]) << 16) | (long(p[1]) << 8) | long(p[2]);
            bool hit = false;
            for (long c : colours) hit = hit || rgb == c;
            m.push_back(hit);
        }
    return m;
}

long count(const std::vector<char>& m) {
    long n = 0;
    for (char c : m) n += c;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: shot_check DIR RRGGBB[,RRGGBB...] x0,y0,x1,y1 MIN ABSENT|- SHOT...\n");
        return 2;
    }
    eng::setLogQuiet(true);
    const std::string dir = argv[1];
    const std::vector<long> colours = numbers(argv[2], 16);
    const std::vector<long> box = numbers(argv[3], 10);
    const long least = std::atol(argv[4]);
    const std::string absent = argv[5];
    if (colours.empty() || box.size() != 4 || box[0] < 0 || box[1] < 0 || box[2] <= box[0] || box[3] <= box[1] ||
        least <= 0) {
        std::fprintf(stderr, "shot_check: bad colours, region or minimum\n");
        return 2;
    }
    const Region region{int(box[0]), int(box[1]), int(box[2]), int(box[3])};
    auto path = [&](const std::string& shot) { return dir + "/" + shot + ".png"; };

    int failures = 0;
    bool ok = true;
    if (absent != "-") {
        long n = count(mask(path(absent), colours, region, ok));
        if (!ok || n != 0) {
            std::fprintf(stderr, "shot_check: %s has %ld pixels of the colours before they should appear\n",
                         absent.c_str(), n);
            ++failures;
        }
    }
    std::vector<char> before;
    for (int i = 6; i < argc; ++i) {
        const std::string shot = argv[i];
        std::vector<char> m = mask(path(shot), colours, region, ok);
        if (!ok) return 1;
        long n = count(m);
        std::printf("%s: %ld pixels of the colours", shot.c_str(), n);
        if (n < least) {
            std::fprintf(stderr, "shot_check: %s has %ld pixels of the colours, expected at least %ld\n", shot.c_str(),
                         n, least);
            ++failures;
        }
        if (!before.empty()) {
            long moved = 0;
            for (std::size_t k = 0; k < m.size(); ++k) moved += m[k] != before[k];
            std::printf(", %ld changed since the shot before", moved);
            if (moved < least / 10) {
                std::fprintf(stderr, "shot_check: only %ld pixels changed from %s to %s, expected at least %ld\n",
                             moved, argv[i - 1], shot.c_str(), least / 10);
                ++failures;
            }
        }
        std::printf("\n");
        before = std::move(m);
    }
    eng::AutoreleasePool::drain();
    return failures == 0 ? 0 : 1;
}
