#pragma once
// A fresh, empty folder below the system's temporary folder, unique per process and call.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <filesystem>
#include <string>

namespace testing_support {

inline std::filesystem::path freshFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("space4-test-" + std::to_string(::getpid()) + "-" + name + "-" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// A fresh data folder holding the game's own files (as links), but for those named in leaveOut:
// a test then adds or replaces files in it.
inline std::filesystem::path linkedDataFolder(const std::string& name,
                                              const std::initializer_list<std::string>& leaveOut = {}) {
    namespace fs = std::filesystem;
    fs::path dir = freshFolder(name);
    for (const auto& entry : fs::directory_iterator(SPACE4_DATA_DIR_FOR_TESTS)) {
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && std::find(leaveOut.begin(), leaveOut.end(), file) == leaveOut.end())
            fs::create_symlink(entry.path(), dir / file);
    }
    return dir;
}

}  // namespace testing_support
