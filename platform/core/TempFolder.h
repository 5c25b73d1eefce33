// The private per-user temporary folder, in place of the shared system
// temporary folder: "corvela" under $XDG_RUNTIME_DIR when that is set to an
// absolute path, else "corvela-<uid>" under $TMPDIR or /tmp. The folder is
// created with mode 0700; an existing one must be a real directory (not a
// symbolic link) owned by this user, and is set back to 0700.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rtl {

// The folder's path on disk with a trailing "/". Raises EInOutError naming
// the folder when it cannot be created or is not safe to use.
std::string PrivateTempFolder();

// The whole of a file that this user wrote: a regular file owned by this
// user, opened without following a symbolic link. Anything else (missing,
// a link, a device or pipe, someone else's file) raises EInOutError naming
// the file, as a file that cannot be opened; a file longer than maxSize is
// refused unread.
std::vector<uint8_t> ReadOwnFile(const std::filesystem::path& file, size_t maxSize);

} // namespace rtl
