// Asset archives: opened as `--assets FILE.zip` opens one, then every entry
// the archive names looked up and read under a small cap.
#include <zip.h>

#include <fstream>

#include "engine/asset_source.h"
#include "engine/files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    const std::string path = eng::Files::instance().getWritablePath() + "fuzz.zip";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::shared_ptr<eng::AssetSource> source = eng::zipAssetSource(path);
    if (!source) return 0;
    // The names as the archive states them, read apart from the source.
    std::vector<std::string> names;
    if (zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr)) {
        zip_int64_t n = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < n && i < 64; ++i)
            if (const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW)) names.push_back(name);
        zip_discard(archive);
    }
    eng::Files::instance().setAssetSources({source});
    for (const std::string& name : names) {
        (void)eng::Files::instance().readAsset(name, eng::FileKind::Atlas);
        if (std::optional<std::string> locator = source->locate(name)) (void)eng::Files::read(*locator, 4096);
    }
    eng::Files::instance().setAssetSources({});
    return 0;
}
