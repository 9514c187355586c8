#pragma once
// Notices when anything below a folder changed (a file written, replaced, made or removed), by
// comparing a listing of names, sizes and times with the one taken before. The page's drive C:
// lives in memory and is copied to the browser's lasting storage when this says so.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class DriveWatch {
public:
    explicit DriveWatch(std::filesystem::path root);
    // Whether the folder differs from the last time this was asked (or from construction).
    bool changed();

private:
    std::vector<std::string> listing() const;

    std::filesystem::path root_;
    std::vector<std::string> last_;
};

}  // namespace platform
