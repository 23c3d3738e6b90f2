// The settings file: whatever is in "settings.ini" when the store loads,
// then a key read and one stored (which writes the file back).
#include <fstream>

#include "engine/files.h"
#include "engine/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    eng::Settings& settings = eng::Settings::instance();
    {
        std::ofstream file(settings.filePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    settings.resetInMemory();
    settings.load();
    (void)settings.getBool("isSound");
    (void)settings.getInt("getPosterTurnIndex");
    // Any stored integer may be the largest there is: count without overflow.
    const int last = settings.getInt("lastPosterWas");
    settings.setInt("lastPosterWas", last < 100 ? last + 1 : 0);
    return 0;
}
