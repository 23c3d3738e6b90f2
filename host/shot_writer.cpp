/*
 * Encodes pictures on worker threads and reports them in the order of write(). A queued job stays
 * in jobs_ until reportFinished() pops it, so an empty queue means that everything is reported.
 * mutex_ guards the queue, the byte count and the failure count, and is also held while a Done
 * callback runs: a callback that calls write() or finish() would deadlock.
 */
#include "host/shot_writer.h"

#include <system_error>

#include "engine/texture.h"

namespace runner {

ShotWriter::ShotWriter(int workers, std::size_t maxWaitingBytes) : maxWaitingBytes_(maxWaitingBytes) {
    for (int i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; with none, write() encodes itself
        }
    }
}

ShotWriter::~ShotWriter() {
    finish();
    {
        // Set under the lock, so that no worker can miss it between testing the condition and
        // falling asleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void ShotWriter::write(std::string path, int width, int height, std::vector<std::uint8_t> rgba, Done done) {
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    job->width = width;
    job->height = height;
    job->rgba = std::move(rgba);
    job->done = std::move(done);
    const std::size_t bytes = job->rgba.size();
    if (workers_.empty()) {
        job->ok = eng::savePngFile(job->path, job->rgba.data(), width, height, false);
        std::lock_guard lock(mutex_);
        if (!job->ok) ++failures_;
        if (job->done) job->done(job->ok);
        return;
    }
    // The test for 0 lets in a picture larger than the whole limit. With the default limit, ten
    // waiting 1024x768 pictures (31457280 bytes) fit and the eleventh waits.
    std::unique_lock lock(mutex_);
    // The game waits rather than piling up screens faster than they are written.
    change_.wait(lock, [&] { return waitingBytes_ == 0 || waitingBytes_ + bytes <= maxWaitingBytes_; });
    waitingBytes_ += bytes;
    jobs_.push_back(std::move(job));
    lock.unlock();
    wake_.notify_one();
}

int ShotWriter::finish() {
    std::unique_lock lock(mutex_);
    change_.wait(lock, [&] { return jobs_.empty(); });
    const int failed = failures_;
    failures_ = 0;
    return failed;
}

void ShotWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Job> job;
        wake_.wait(lock, [&] {
            if (stopping_) return true;
            for (const auto& j : jobs_)
                if (!j->started) return true;
            return false;
        });
        for (const auto& j : jobs_)
            if (!j->started) {
                job = j;
                break;
            }
        if (!job) return;  // stopping, nothing left
        job->started = true;
        // The bytes stop counting when encoding starts, which lets a blocked write() go on.
        waitingBytes_ -= job->rgba.size();
        change_.notify_all();
        lock.unlock();
        const bool ok = eng::savePngFile(job->path, job->rgba.data(), job->width, job->height, false);
        // Frees the pixels now; the job itself may have to wait in the queue for an earlier one.
        std::vector<std::uint8_t>().swap(job->rgba);
        lock.lock();
        job->finished = true;
        job->ok = ok;
        reportFinished();
    }
}

void ShotWriter::reportFinished() {
    bool any = false;
    // If the second job ends before the first, nothing is reported; the first one's end then
    // reports both.
    while (!jobs_.empty() && jobs_.front()->finished) {
        std::shared_ptr<Job> job = std::move(jobs_.front());
        jobs_.pop_front();
        if (!job->ok) ++failures_;
        if (job->done) job->done(job->ok);
        any = true;
    }
    if (any) change_.notify_all();
}

}  // namespace runner
