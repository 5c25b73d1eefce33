// What tests put in place of a file a user can replace, and what the
// readers are to say about it.
#pragma once

#include "PlatformText.h"
#include "RunTime.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace testsupport {

// A pipe nobody writes to, a link to a device without end, a folder, a link
// to itself, or a sparse file of 2 GiB (it takes no disk).
enum class THostile { Pipe, EndlessDevice, Folder, LinkToItself, Sparse2GiB };

inline const char* KindName(THostile kind) {
    switch (kind) {
    case THostile::Pipe:
        return "a pipe";
    case THostile::EndlessDevice:
        return "a link to /dev/zero";
    case THostile::Folder:
        return "a folder";
    case THostile::LinkToItself:
        return "a link to itself";
    case THostile::Sparse2GiB:
        return "2 GiB";
    }
    return "?";
}

inline void Plant(const std::filesystem::path& name, THostile kind) {
    std::error_code ec;
    std::filesystem::remove_all(name, ec);
    switch (kind) {
    case THostile::Pipe:
        ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
        break;
    case THostile::EndlessDevice:
        std::filesystem::create_symlink("/dev/zero", name);
        break;
    case THostile::Folder:
        std::filesystem::create_directory(name);
        break;
    case THostile::LinkToItself:
        std::filesystem::create_symlink(name.filename(), name);
        break;
    case THostile::Sparse2GiB:
        testsupport::WriteBytes(name, {});
        std::filesystem::resize_file(name, uint64_t{2} << 30);
        break;
    }
}

// The refusal a reader gives for it, "" for a file it may read.
inline std::string Refusal(const std::filesystem::path& name, THostile kind) {
    switch (kind) {
    case THostile::Pipe:
    case THostile::EndlessDevice:
        return rtl::msg::CannotOpenFile(name, rtl::msg::NotAFileReason(false));
    case THostile::Folder:
        return rtl::msg::CannotOpenFile(name, rtl::msg::NotAFileReason(true));
    case THostile::LinkToItself:
        return rtl::msg::CannotOpenFile(name, rtl::msg::LinkLoopReason());
    case THostile::Sparse2GiB:
        return "";
    }
    return "?";
}

// "" when load raised exactly the refusal (or nothing, when none is due),
// else what it did.
inline std::string RefusedAsDue(const std::function<void()>& load,
                                const std::filesystem::path& name, THostile kind) {
    const std::string want = Refusal(name, kind);
    try {
        load();
    } catch (const EInOutError& e) {
        if (e.what() == want) return "";
        return name.string() + ", " + KindName(kind) + ": " + rtl::Cp936ToUtf8(e.what()) + "\n";
    }
    return want.empty() ? "" : name.string() + ", " + KindName(kind) + ": no error\n";
}

} // namespace testsupport
