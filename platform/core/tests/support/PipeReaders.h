// Notices whoever opens one of a test's pipes for reading. A thread tries
// each pipe for writing without waiting, which succeeds only while a reader
// has it open; it then closes it at once, so that a reader stalled in its
// open reads an empty file and goes on. A reader that would have waited for
// ever is thus named, and the test ends.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

class PipeReaders {
public:
    // Absolute paths: the test may change its current folder meanwhile.
    explicit PipeReaders(std::vector<std::filesystem::path> pipes)
        : pipes_(std::move(pipes)), thread_([this] { Run(); }) {}
    ~PipeReaders() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    PipeReaders(const PipeReaders&) = delete;
    PipeReaders& operator=(const PipeReaders&) = delete;

    // The pipes that were opened for reading, each once.
    std::vector<std::string> Opened() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
            for (const std::filesystem::path& pipe : pipes_) {
                const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue;
                // Something else in its place (a file the test planted) opens anyway.
                struct stat st {};
                const bool isPipe = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
                close(fd);
                if (!isPipe) continue;
                const std::string name = pipe.string();
                if (std::find(opened_.begin(), opened_.end(), name) == opened_.end())
                    opened_.push_back(name);
            }
        }
    }

    const std::vector<std::filesystem::path> pipes_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::vector<std::string> opened_;
    std::thread thread_;
};

} // namespace testsupport
