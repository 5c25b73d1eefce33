// Runs the current test again in a new process of the test program, started
// as an ordinary user when the tests run as root (root bypasses permission
// bits): for tests of what permissions forbid in test programs that run Qt,
// whose threads rule out going on in a forked child (BoundedChild.h). The
// child only changes its user and starts the program anew, so that Qt, the
// fixture and the test all run as that user. It gets a private home of its
// own, holding what it needs of the build tree (the program, the working
// folder CORVELA_RUN_DIR names); the system stops it after a time far beyond
// what it needs.
//
//   TEST_F(Suite, Name) {
//       RUN_AS_ORDINARY_USER();
//       ... the test, as the ordinary user ...
//   }
#pragma once

#include "BoundedChild.h"
#include "TestFolder.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

inline constexpr const char* kOrdinaryUserRun = "CORVELA_TEST_ORDINARY_USER_RUN";

// True in the process RunThisTestAsOrdinaryUser started.
inline bool InOrdinaryUserRun() {
    return std::getenv(kOrdinaryUserRun) != nullptr;
}

// A sanitizer's options with the suppressions file they name copied into
// `dir`: the original may be out of the ordinary user's reach, and a
// sanitizer that cannot read it stops the program.
inline std::string WithReachableSuppressions(const std::string& name, const std::string& options,
                                             const std::filesystem::path& dir) {
    const std::string key = "suppressions=";
    std::string result;
    size_t from = 0;
    while (from <= options.size()) {
        const size_t to = std::min(options.find(':', from), options.size());
        std::string option = options.substr(from, to - from);
        if (option.starts_with(key)) {
            const std::filesystem::path copy = dir / (name + ".supp");
            std::error_code ec;
            std::filesystem::copy_file(option.substr(key.size()), copy, ec);
            if (!ec) option = key + copy.string();
        }
        result += (from == 0 ? "" : ":") + option;
        from = to + 1;
    }
    return result;
}

inline ChildResult RunThisTestAsOrdinaryUser(unsigned seconds = 120) {
    namespace fs = std::filesystem;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const bool root = geteuid() == 0;
    TempFolder home("ordinary-user");
    const std::string h = home.path().string();

    // The build tree may be out of the ordinary user's reach (a checkout
    // in a private home): the child runs a copy of the program, and its
    // tests copy their files from a copy of the working folder, both in its
    // home. A temporary folder that runs no program leaves the original.
    std::error_code ec;
    std::string original = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) return {false, "cannot name the test program"};
    std::string self = h + "/" + fs::path(original).filename().string();
    fs::copy_file(original, self, ec);
    if (ec) return {false, "cannot copy the test program: " + ec.message()};
    fs::permissions(self, static_cast<fs::perms>(0755), ec);
    std::vector<std::string> vars;
    if (const char* run = std::getenv("CORVELA_RUN_DIR")) {
        fs::copy(run, h + "/run", fs::copy_options::recursive, ec);
        if (ec) return {false, std::string("cannot copy ") + run + ": " + ec.message()};
        vars.push_back("CORVELA_RUN_DIR=" + h + "/run");
    }
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        const std::string key(v.substr(0, v.find('=')));
        if (key.starts_with("GTEST_") || key == "HOME" || key.starts_with("XDG_") ||
            key == "TMPDIR" || key == "CORVELA_RUN_DIR")
            continue;
        if (key.ends_with("SAN_OPTIONS"))
            vars.push_back(
                key + "=" +
                WithReachableSuppressions(key, std::string(v.substr(key.size() + 1)), home.path()));
        else
            vars.emplace_back(v);
    }
    // The child's own temporary folders go in its home too, which goes at
    // the end whatever the child left.
    for (const std::string& v :
         {"HOME=" + h, "XDG_RUNTIME_DIR=" + h, "XDG_CONFIG_HOME=" + h, "XDG_CACHE_HOME=" + h,
          "TMPDIR=" + h, std::string(kOrdinaryUserRun) + "=1"})
        vars.push_back(v);
    if (root) {
        bool given = lchown(h.c_str(), kOrdinaryUser, kOrdinaryGroup) == 0;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(home.path(), ec))
            given = given && lchown(e.path().c_str(), kOrdinaryUser, kOrdinaryGroup) == 0;
        if (!given || ec) return {false, "cannot give the ordinary user a home"};
    }

    // Everything the child needs is made before the fork: between the fork
    // and the exec only system calls run.
    std::string filter = "--gtest_filter=" + name;
    char* argv[] = {self.data(), filter.data(), nullptr};
    std::vector<char*> env;
    for (std::string& v : vars) env.push_back(v.data());
    env.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return {false, "no pipe"};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {false, "no child process"};
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[1]);
        // The test's own folder may be out of the ordinary user's reach.
        if (chdir("/") != 0) _exit(125);
        if (root && !BecomeOrdinaryUser()) _exit(125);
        if (access(h.c_str(), R_OK | W_OK | X_OK) != 0) _exit(126);
        alarm(seconds); // kept across the exec
        execve(self.c_str(), argv, env.data());
        argv[0] = original.data();
        execve(original.c_str(), argv, env.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    const int status = CollectChild(pid, out[0], text);
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return {false, sig == SIGALRM ? "did not finish:\n" + text
                                      : "stopped by signal " + std::to_string(sig) + ":\n" + text};
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 125) return {false, "cannot become an ordinary user"};
    if (code == 126)
        return {false, "skip: the ordinary user cannot reach the temporary folder " +
                           fs::temp_directory_path().string()};
    if (code == 127) return {false, "skip: the ordinary user cannot start the test program"};
    // Exactly this test ran, and passed or was skipped.
    if (code == 0 && text.find("[  SKIPPED ] 1 test") != std::string::npos)
        return {false, "skip: as the ordinary user:\n" + text};
    if (code == 0 && text.find("[  PASSED  ] 1 test.") != std::string::npos) return {true, {}};
    return {false, "as the ordinary user:\n" + text};
}

} // namespace testsupport

// Outside the run it starts: runs the test as an ordinary user, reports what
// that run found, and ends the test.
#define RUN_AS_ORDINARY_USER()                                                                     \
    do {                                                                                           \
        if (!testsupport::InOrdinaryUserRun()) {                                                   \
            const testsupport::ChildResult run = testsupport::RunThisTestAsOrdinaryUser();         \
            if (run.Skipped()) GTEST_SKIP() << run.Failure;                                        \
            EXPECT_TRUE(run.Passed) << run.Failure;                                                \
            return;                                                                                \
        }                                                                                          \
    } while (0)
