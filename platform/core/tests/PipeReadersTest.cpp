#include "PipeReaders.h"
#include "BoundedChild.h"
#include "TestFolder.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The pipes a watcher named while a reader opened the pipe in this way,
// from another thread, and kept it open for a while; "" when it named none.
std::string NamedWhileOpened(bool waiting) {
    testsupport::TempFolder dir("pipe-readers");
    const std::filesystem::path pipe = dir.path() / "pipe";
    if (mkfifo(pipe.c_str(), 0600) != 0) return "no pipe";
    std::vector<std::string> named;
    {
        testsupport::PipeReaders readers({pipe});
        std::thread reader([&] {
            const int fd = open(pipe.c_str(), O_RDONLY | O_CLOEXEC | (waiting ? 0 : O_NONBLOCK));
            if (fd < 0) return;
            char c;
            while (read(fd, &c, 1) > 0) {
            }
            // Long enough for the watcher to look several times.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            close(fd);
        });
        reader.join(); // a reader that waits returns once it is named
        named = readers.Opened();
    }
    return named.empty() ? "" : named.front();
}

} // namespace

// The watcher of the tests that plant pipes: a reader waiting in its open
// for a writer is named, and let go; one that opens without waiting is not.
TEST(PipeReaders, NameAReaderThatWaitsAndNotOneThatLooks) {
    const testsupport::ChildResult result = testsupport::RunBounded([] {
        std::string failures;
        if (NamedWhileOpened(true).empty()) failures += "a reader that waited was not named; ";
        if (const std::string named = NamedWhileOpened(false); !named.empty())
            failures += "a reader that did not wait was named: " + named;
        return failures;
    });
    EXPECT_TRUE(result.Passed) << result.Failure;
}
