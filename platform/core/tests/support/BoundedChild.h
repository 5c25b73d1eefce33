// Runs a piece of a test in a child process that cannot hang the suite or
// fill the machine's memory: the system stops it after a time far beyond
// what it needs, and (outside sanitized builds, whose shadow memory needs
// the address space) it may not take more than 2 GiB. A reader that waits
// for a pipe's writer or reads a device without end then fails its test.
// Only for test programs without Qt: the child goes on with one thread.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
#define CORVELA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVELA_TEST_SANITIZED 1
#endif
#endif

// Set in CI, which runs as root: a test of what permissions forbid that
// cannot run where it is (no ordinary user to drop to, a folder out of that
// user's reach, a case only root can set up) fails instead of being skipped.
inline constexpr const char* kRequirePermissionTests = "CORVELA_REQUIRE_PERMISSION_TESTS";

inline bool PermissionTestsRequired() {
    const char* v = std::getenv(kRequirePermissionTests);
    return v && *v;
}

// Ends a test of what permissions forbid that cannot be set up where it
// runs (`why` says what is missing): a skip, or where the permission tests
// are required, a failure.
#define SKIP_PERMISSION_TEST(why)                                                                  \
    do {                                                                                           \
        if (testsupport::PermissionTestsRequired()) {                                              \
            ADD_FAILURE() << (why);                                                                \
            return;                                                                                \
        }                                                                                          \
        GTEST_SKIP() << (why);                                                                     \
    } while (0)

// The child's verdict: passed, or what went wrong. A piece that finds it
// cannot run where it is (an ordinary user cannot reach the temporary
// folder) returns a text starting "skip:"; where the permission tests are
// required, that is a failure.
struct ChildResult {
    bool Passed = false;
    std::string Failure;
    bool Skipped() const { return Failure.starts_with("skip:") && !PermissionTestsRequired(); }
};

struct ChildOptions {
    unsigned Seconds = 20;
    // Run as this user and group (an ordinary user, for tests of what
    // permissions forbid; root bypasses them). Only when running as root.
    bool AsOrdinaryUser = false;
};

// The user tests drop to when they run as root: "nobody".
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// Drops root's rights for those of the ordinary user; only system calls, so
// that it may run between a fork and an exec.
inline bool BecomeOrdinaryUser() {
    return setgroups(0, nullptr) == 0 && setgid(kOrdinaryGroup) == 0 && setuid(kOrdinaryUser) == 0;
}

// What a child writes to the pipe until it closes it, then the child's wait
// status.
inline int CollectChild(pid_t pid, int fd, std::string& text) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

// piece returns "" when it passed, else a description of the failure.
inline ChildResult RunBounded(const std::function<std::string()>& piece,
                              ChildOptions options = {}) {
    int out[2];
    if (pipe(out) != 0) return {false, "no pipe"};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {false, "no child process"};
    if (pid == 0) {
        close(out[0]);
        alarm(options.Seconds);
#ifndef CORVELA_TEST_SANITIZED
        rlimit memory{rlim_t{2} << 30, rlim_t{2} << 30};
        setrlimit(RLIMIT_AS, &memory);
#endif
        std::string failure;
        if (options.AsOrdinaryUser && geteuid() == 0 && !BecomeOrdinaryUser()) {
            failure = "cannot become an ordinary user";
        } else {
            try {
                failure = piece();
            } catch (const std::exception& e) {
                failure = std::string("raised: ") + e.what();
            } catch (...) {
                failure = "raised something";
            }
        }
        if (!failure.empty()) {
            const ssize_t w = write(out[1], failure.data(), failure.size());
            (void)w;
        }
        _exit(failure.empty() ? 0 : 1);
    }
    close(out[1]);
    std::string text;
    const int status = CollectChild(pid, out[0], text);
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return {false, sig == SIGALRM ? "did not finish (still waiting or reading)"
                                      : "stopped by signal " + std::to_string(sig) + " " + text};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, {}};
    return {false, text.empty() ? "failed" : text};
}

} // namespace testsupport
