// A fresh writable directory per test and a clean slate for the services
// (settings, audio, records, host link, trace).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"

namespace services_test {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "services-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        eng::Director::reset();
        eng::Files::instance().setWritablePath(dir_);
        eng::Files::setBeforeRenameHook({});
        eng::Settings::instance().resetInMemory();
        eng::Audio::instance().reset();
        eng::clearPlatformRecords();
        eng::installFakeHost();
        eng::trace::clear();
        eng::setLogQuiet(true);
        eng::setLogCapture([this](const std::string& line) { logLines_.push_back(line); });
    }

    void TearDown() override {
        eng::setLogCapture({});
        eng::setLogQuiet(false);
        eng::Files::setBeforeRenameHook({});
        eng::Settings::instance().resetInMemory();
        eng::Files::instance().setWritablePath("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The writable directory, with its trailing separator.
    std::string dir() const { return eng::Files::instance().getWritablePath(); }
    std::string settingsFile() const { return dir() + "settings.ini"; }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A process restart as far as the store is concerned: memory gone, disk kept.
    static void restart() { eng::Settings::instance().resetInMemory(); }

    std::vector<std::string> logLines_;
    std::string dir_;
};

}  // namespace services_test
