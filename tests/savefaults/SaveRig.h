#pragma once
// What the tests of saved-game faults share: the game in the ship's view ready to save, the
// bytes of a file, and a child process for what cannot be undone in this one (a limit, a crash,
// another user).
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../harness/GameHarness.h"
#include "space4/SaveGameFile.h"

namespace saverig {

namespace fs = std::filesystem;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using Bytes = std::vector<uint8_t>;
using space4::SaveGameFile;

// The exit code of a child the test stops at a chosen step, as a crash or a power cut would.
constexpr int kCrashed = 77;

inline Bytes contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void writeBytes(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// The temporary files of saves left in a folder (".save.gam-XXXXXXXX.tmp").
inline std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(".save.gam-", 0) == 0) out.push_back(name);
    }
    return out;
}
inline std::string message(const std::string& s) { return GameHarness::textLine(25, 355, 252, 240, s); }
inline const std::string kHint = message("PRESS SPACEBAR FOR NAVIGATION SCREEN. ");

// A saved game of an earlier session, longer than the game writes, with filler between records.
inline Bytes oldSavedGame() {
    Bytes b(1700, 0x5A);
    const int16_t values[] = {1, 300, 200, 500, 600, 35, 10, 2, 1, 0, 0, 2, 180};
    for (int n = 1; n <= SaveGameFile::kRecords; ++n) SaveGameFile::writeRecord(b, n, values[n - 1]);
    return b;
}

// The game in the ship's view, ready to answer the save prompt ("y") and the message after it.
struct SaveRig {
    explicit SaveRig(fs::path driveC) {
        HarnessOptions o;
        o.driveC = std::move(driveC);
        h = std::make_unique<GameHarness>("y <space>", o);
        h->prepareShipView();
        auto& s = h->game->state;
        s.shipX = 123, s.shipY = 77, s.fuel = 432, s.food = 321, s.hasRing = 1, s.hull = 150;
    }
    fs::path file() const { return h->driveC / "vellicor" / "kestrium" / "save.gam"; }
    std::string save() {
        return h->run([](space4::Game& g) { g.saveGamePrompt(); });
    }
    // What a save of the current game over `old` writes: the thirteen values, nothing else.
    Bytes newFile(Bytes old) const {
        space4::GameState s = h->game->state;
        s.saveMarker = 1;
        for (int n = 1; n <= SaveGameFile::kRecords; ++n)
            SaveGameFile::writeRecord(old, n, s.*SaveGameFile::RecordTable[size_t(n - 1)]);
        return old;
    }
    // What is amiss after a failure: empty when it was told, the ship's view is back and
    // nothing of the game was lost.
    std::string amissAfterFailure(const std::string& told) const {
        const auto& s = h->game->state;
        std::string amiss;
        if (!h->has(message(told))) amiss += "not told: " + told + "; ";
        if (h->lines.empty() || h->texts().back() != kHint) amiss += "not back in the ship's view; ";
        if (s.shipX != 123 || s.fuel != 432 || s.hasRing != 1 || s.mapView != 1)
            amiss += "the game lost its values; ";
        return amiss;
    }
    void expectToldAndGoingOn(const std::string& told) const { EXPECT_EQ(amissAfterFailure(told), ""); }
    std::unique_ptr<GameHarness> h;
};

struct ChildEnd {
    int exitCode = -1;  // -1 when killed
    int signal = 0;
    std::string report;  // what the child wrote into its pipe
};

inline ChildEnd inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("exception: ") + e.what();
        }
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildEnd end;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) end.report.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

// Runs body as user nobody in a child, after arrange has set up the drive as the test's user.
inline ChildEnd asNobody(const std::function<std::string()>& body) {
    return inChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return std::string("cannot drop root");
        return body();
    });
}

}  // namespace saverig
