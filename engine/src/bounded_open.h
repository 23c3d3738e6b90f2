// The one way a file from outside the game is opened, for the file layer's
// reads and for asset archives alike: without blocking (a FIFO with no
// writer cannot hang the game), regular files only, and the size checked
// against a cap before anything is read.
#pragma once

#include <cstdint>
#include <string>

#include "engine/files.h"

namespace eng {

class BoundedFile {
public:
    BoundedFile() = default;
    BoundedFile(BoundedFile&& other) noexcept;
    BoundedFile& operator=(BoundedFile&&) = delete;
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;
    ~BoundedFile();

    explicit operator bool() const { return status == ReadStatus::Ok; }
    int fd() const { return fd_; }
    // Hands the descriptor over; the caller closes it from then on.
    int release();

    ReadStatus status = ReadStatus::Missing;
    std::string reason;      // why it was not opened, when status is not Ok
    std::uint64_t size = 0;  // at opening, at most the cap, when status is Ok

private:
    friend BoundedFile openBounded(const std::string& path, std::uint64_t cap);
    int fd_ = -1;
};

// Opens `path` for reading when it is a regular file of at most `cap` bytes;
// logs nothing (each caller words its own refusal).
BoundedFile openBounded(const std::string& path, std::uint64_t cap);

// The reason given for a file or entry over its cap.
std::string overTheCap(std::uint64_t size, std::uint64_t cap);

}  // namespace eng
