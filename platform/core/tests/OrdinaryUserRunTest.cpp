// The run of a test as the ordinary user, wherever the build tree is.
#include "OrdinaryUserRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The test runs as a user other than root, in a home of its own, and
// reaches the working folder the tests copy their files from.
TEST(OrdinaryUserRun, TheTestRunsAsAnOrdinaryUserThatReachesWhatItNeeds) {
    RUN_AS_ORDINARY_USER();
    EXPECT_NE(geteuid(), 0u);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(access(home, R_OK | W_OK | X_OK), 0) << home;
    if (const char* run = std::getenv("CORVELA_RUN_DIR")) { // set by CTest
        ASSERT_EQ(access(run, R_OK | X_OK), 0) << run;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(run))
            EXPECT_EQ(access(e.path().c_str(), R_OK), 0) << e.path();
    }
}

// A checkout in a private home: the ordinary user reaches neither the test
// program nor the working folder, and the test runs all the same.
TEST(OrdinaryUserRun, RunsWhereTheOrdinaryUserCannotReachTheBuild) {
    if (geteuid() != 0) SKIP_PERMISSION_TEST("only root has a build out of the user's reach");
    // The run's home is made in the temporary folder.
    const std::string tmp = fs::temp_directory_path().string();
    const testsupport::ChildResult reach = testsupport::RunBounded(
        [&]() -> std::string { return access(tmp.c_str(), X_OK) == 0 ? "" : "out of reach"; },
        {.AsOrdinaryUser = true});
    if (!reach.Passed)
        SKIP_PERMISSION_TEST("the ordinary user cannot reach the temporary folder " + tmp);
    testsupport::TempFolder hidden("private-checkout"); // 0700, root's
    const fs::path program = hidden.path() / "tests";
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, static_cast<fs::perms>(0755));
    fs::create_directory(hidden.path() / "run");
    testsupport::WriteBytes(hidden.path() / "run/probe.txt", {'a'});
    testsupport::ScopedEnv run("CORVELA_RUN_DIR", (hidden.path() / "run").string());
    testsupport::ScopedEnv strict(testsupport::kRequirePermissionTests, "1");

    std::string self = program.string();
    std::string filter =
        "--gtest_filter=OrdinaryUserRun.TheTestRunsAsAnOrdinaryUserThatReachesWhatItNeeds";
    char* argv[] = {self.data(), filter.data(), nullptr};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[1]);
        alarm(120);
        execve(self.c_str(), argv, environ);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    const int status = testsupport::CollectChild(pid, out[0], text);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
}

} // namespace
