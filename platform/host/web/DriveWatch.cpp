/*
 * Turns a folder tree into a sorted list of strings, so that one vector comparison tells whether
 * it changed.
 */
#include "platform/host/web/DriveWatch.h"

#include <algorithm>

namespace platform {

namespace fs = std::filesystem;

// listing() reads root_, so root_ must stay declared ahead of last_.
DriveWatch::DriveWatch(fs::path root) : root_(std::move(root)), last_(listing()) {}

std::vector<std::string> DriveWatch::listing() const {
    std::vector<std::string> entries;
    std::error_code ec;
    // A root that cannot be opened gives an empty list.
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        const long long time = fs::last_write_time(it->path(), statError).time_since_epoch().count();
        const unsigned long long size =
            it->is_regular_file(statError) ? fs::file_size(it->path(), statError) : 0;
        entries.push_back(it->path().string() + '\n' + std::to_string(size) + '\n' + std::to_string(time));
    }
    // Directory order is unspecified: unsorted, an unchanged folder could compare as different.
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool DriveWatch::changed() {
    std::vector<std::string> now = listing();
    if (now == last_) return false;
    last_ = std::move(now);
    return true;
}

}  // namespace platform
