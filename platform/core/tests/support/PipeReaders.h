// Notices whoever waits in an open of one of a test's pipes for reading. A
// thread looks at the threads of this process: one that waits in an open
// shows the call and its arguments. A reader waiting for a writer that
// never comes is named, and the thread then opens the pipe for writing and
// closes it at once, so that the reader reads an empty file and goes on:
// the test ends. A reader that opens a pipe without waiting (to see that it
// is no file) is neither named nor disturbed.
// Where the threads cannot be seen, any reader that has a pipe open when
// the thread looks is named.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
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

    // The pipes that were waited for, each once.
    std::vector<std::string> Opened() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

private:
    struct TWaiting {
        dev_t Device;
        ino_t Inode;
    };

    // The files that other threads wait in an open for reading for; false
    // when the threads cannot be seen.
    static bool WaitingOpens(std::vector<TWaiting>& waiting) {
        const std::string self = std::to_string(syscall(SYS_gettid));
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            if (task.path().filename() == self) continue;
            FILE* f = std::fopen((task.path() / "syscall").c_str(), "r");
            if (!f) {
                std::error_code gone;
                if (!std::filesystem::exists(task.path(), gone)) continue; // the thread ended
                return false;
            }
            long number = -1;
            unsigned long args[3] = {};
            const int got =
                std::fscanf(f, "%ld %lx %lx %lx", &number, &args[0], &args[1], &args[2]);
            std::fclose(f);
            if (got < 4) continue; // running, or not in a call
            int dir = AT_FDCWD;
            unsigned long name = 0, flags = 0;
            if (number == SYS_openat) {
                dir = static_cast<int>(args[0]);
                name = args[1];
                flags = args[2];
            }
#ifdef SYS_open
            else if (number == SYS_open) {
                name = args[0];
                flags = args[1];
            }
#endif
            else {
                continue;
            }
            if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_NONBLOCK)) continue;
            // The name from the waiting thread's memory, which stays as it
            // is while it waits; read through the system so that a thread
            // that has just gone on leaves nothing to fault on.
            char path[4096] = {};
            const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
            if (mem < 0) return false;
            const ssize_t n = pread(mem, path, sizeof path - 1, static_cast<off_t>(name));
            close(mem);
            if (n <= 0) continue;
            struct stat st {};
            if (fstatat(dir, path, &st, 0) == 0 && S_ISFIFO(st.st_mode))
                waiting.push_back({st.st_dev, st.st_ino});
        }
        return !ec;
    }

    // A reader has the pipe open or waits to: the open for writing does
    // not wait, and succeeds only then. Closing it ends a reader's wait.
    static bool ReaderReleased(const std::filesystem::path& pipe) {
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        // Something else in its place (a file the test planted) opens anyway.
        struct stat st {};
        const bool isPipe = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
        close(fd);
        return isPipe;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
            std::vector<TWaiting> waiting;
            const bool seen = WaitingOpens(waiting);
            for (const std::filesystem::path& pipe : pipes_) {
                struct stat st {};
                if (stat(pipe.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
                const bool waitedFor =
                    std::any_of(waiting.begin(), waiting.end(), [&](const TWaiting& w) {
                        return w.Device == st.st_dev && w.Inode == st.st_ino;
                    });
                // A reader that began to wait since the look is named the
                // next time round: only the named are released.
                if (seen && !waitedFor) continue;
                if (!ReaderReleased(pipe)) continue;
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
