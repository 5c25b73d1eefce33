// Folders and files for tests. Tests run in parallel, so each one makes its
// own folder; loaders open bare names in the current folder, so some tests
// move into theirs for a while.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A new private folder under the system's temporary folder.
inline std::filesystem::path MakeTempFolder(const std::string& prefix = "corvela-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A private temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "corvela-test")
        : dir_(MakeTempFolder(prefix)) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// Ends a death test's child process. Its exit() runs none of the destructors
// that would remove the folders the child made: they go first.
[[noreturn]] inline void ExitRemoving(int code,
                                      std::initializer_list<std::filesystem::path> folders) {
    std::error_code ec;
    for (const std::filesystem::path& f : folders) std::filesystem::remove_all(f, ec);
    std::exit(code);
}

// Makes a folder current for the life of the object.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path old_;
};

// A private temporary folder that is the current folder while it lives.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix = "corvela-test")
        : dir_(prefix), in_(dir_.path()) {}

    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempFolder dir_; // made first, removed after the old folder is current again
    InFolder in_;
};

// A folder's permission bits changed while the object lives, then made
// 0755 again so that the folder can be emptied and removed: for a folder
// shut to new files (0555).
class FolderMode {
public:
    FolderMode(const std::filesystem::path& dir, std::filesystem::perms mode) : dir_(dir) {
        std::filesystem::permissions(dir_, mode);
    }
    ~FolderMode() {
        std::error_code ec;
        std::filesystem::permissions(dir_, static_cast<std::filesystem::perms>(0755), ec);
    }
    FolderMode(const FolderMode&) = delete;
    FolderMode& operator=(const FolderMode&) = delete;

private:
    std::filesystem::path dir_;
};

// The names of everything below a folder, sorted: a save that left a
// temporary file behind shows here.
inline std::vector<std::string> Listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        names.push_back(e.path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes past `bytes` fail (EFBIG) while the object lives, for root too:
// a way to make a save fail half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::filesystem::path& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Keeps an environment variable's value and puts it back at the end, having
// set it to `value` if given: the cases of a test program may run in one
// process, and a folder named there is gone after its case.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
