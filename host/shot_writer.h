// Screenshots encoded and written on worker threads while the game goes on:
// a PNG of a tablet-sized screen costs more than drawing it. The caller hands
// over the pixels; files are written in any order, but each one's completion
// is reported in the order the pictures were handed over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace runner {

class ShotWriter {
public:
    // Called once per picture, in the order of write(), on a worker thread
    // (or in write() itself when no worker could be started); `ok` is false
    // when the file could not be encoded or written.
    using Done = std::function<void(bool ok)>;

    // `workers` threads; write() waits while pictures of more than
    // `maxWaitingBytes` wait to be encoded (at least one always may).
    explicit ShotWriter(int workers = 2, std::size_t maxWaitingBytes = std::size_t(32) << 20);
    // Waits for every picture.
    ~ShotWriter();
    ShotWriter(const ShotWriter&) = delete;
    ShotWriter& operator=(const ShotWriter&) = delete;

    // Writes straight RGBA rows (top row first, `width` x `height`) as an
    // opaque PNG at `path`.
    void write(std::string path, int width, int height, std::vector<std::uint8_t> rgba, Done done);
    // Waits until every picture handed over so far is written (or failed)
    // and reported; returns how many failed since the last call.
    int finish();

private:
    struct Job {
        std::string path;
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        Done done;
        bool started = false, finished = false, ok = false;
    };
    void work();
    // With the lock held: reports the finished jobs at the front.
    void reportFinished();

    std::mutex mutex_;
    std::condition_variable wake_;    // a job waits or the writer stops
    std::condition_variable change_;  // a job was reported
    std::deque<std::shared_ptr<Job>> jobs_;
    std::size_t waitingBytes_ = 0;
    std::size_t maxWaitingBytes_;
    int failures_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace runner
