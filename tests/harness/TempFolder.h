#pragma once
// A fresh, empty folder below the system's temporary folder, unique per process and call.
#include <unistd.h>

#include <atomic>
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

}  // namespace testing_support
