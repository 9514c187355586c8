// A saved game written in place: the directory takes no new file, but save.gam may be written
// (as another user meets it: a child that becomes user nobody). Killed at any moment, the file
// holds the old game or the new one, never a mix; a failure puts the old bytes back; and a file
// with another name (a hard link, perhaps outside drive C:) is never written through.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "SaveRig.h"

namespace {

using namespace saverig;

const std::string kNotDroppedRoot = "cannot drop root";

// A drive C: whose kestrium directory takes no new file, with old in a save.gam that anyone
// may write. Gives the folder back to the test's user when it goes.
struct LockedDrive {
    explicit LockedDrive(const Bytes& old) {
        writeBytes(file, old);
        fs::permissions(file, fs::perms(0666));
        fs::permissions(file.parent_path(), fs::perms(0555));
    }
    ~LockedDrive() { fs::permissions(file.parent_path(), fs::perms(0755)); }
    const fs::path driveC = testing_support::freshFolder("inplace");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
};

// Killed before the k-th step the fault hook sees, for every k up to past the save's end.
TEST(InPlaceSave, AKillAtAnyStepLeavesTheOldGameOrTheNewOne) {
    const Bytes old = oldSavedGame();
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(testing::Message() << "killed at step " << k);
        LockedDrive drive(old);
        const ChildEnd end = asNobody([&] {
            SaveRig rig(drive.driveC);
            int seen = 0;
            rig.h->pc->dos.setFaultHook([&](const char*) {
                if (seen++ == k) ::_exit(kCrashed);
                return 0;
            });
            rig.save();
            return std::string(rig.h->has(message("GAME SAVED.         ")) ? "" : "not saved");
        });
        if (end.report == kNotDroppedRoot) GTEST_SKIP() << "running as root and cannot become nobody";
        const Bytes now = contents(drive.file);
        const Bytes expectedNew = SaveRig(drive.driveC).newFile(old);
        EXPECT_TRUE(now == old || now == expectedNew) << "a mix of two games";
        if (end.exitCode == 0) {
            EXPECT_EQ(end.report, "");
            EXPECT_EQ(now, expectedNew);
        }
    }
}

// A failing write or flush: told, and the file holds the old bytes at its old length.
TEST(InPlaceSave, AFailurePutsTheOldBytesBack) {
    const struct {
        const char* step;
        int error;
        const char* told;
    } cases[] = {
        {"write", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
        {"write", ENOSPC, "SAVE FAILED: DISK FULL."},
        {"fsync", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
        {"fsync", ENOSPC, "SAVE FAILED: DISK FULL."},
    };
    for (const auto& c : cases) {
        for (size_t length : {size_t(1700), size_t(1000)}) {  // longer and shorter than a save writes
            SCOPED_TRACE(testing::Message() << c.step << " fails with " << std::strerror(c.error)
                                            << ", a file of " << length << " bytes");
            Bytes old = oldSavedGame();
            old.resize(length);
            LockedDrive drive(old);
            const ChildEnd end = asNobody([&] {
                SaveRig rig(drive.driveC);
                rig.h->pc->dos.setFaultHook(
                    [&](const char* step) { return std::string(step) == c.step ? c.error : 0; });
                rig.save();
                return rig.amissAfterFailure(c.told);
            });
            if (end.report == kNotDroppedRoot) GTEST_SKIP() << "running as root and cannot become nobody";
            EXPECT_EQ(end.report, "");
            EXPECT_EQ(contents(drive.file), old);
        }
    }
}

// The file can only grow to the process's file size limit: the kernel would end the process
// part way through the write, so the save is refused before it begins.
TEST(InPlaceSave, ASaveThatWouldPassTheFileSizeLimitIsRefusedWhole) {
    Bytes old = oldSavedGame();
    old.resize(1000);
    LockedDrive drive(old);
    const ChildEnd end = asNobody([&] {
        SaveRig rig(drive.driveC);
        const rlimit limit{1200, 1200};
        ::setrlimit(RLIMIT_FSIZE, &limit);  // its signal left as it is: it ends the process
        rig.save();
        return rig.amissAfterFailure("SAVE FAILED: DISK FULL.");
    });
    if (end.report == kNotDroppedRoot) GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(contents(drive.file), old);
}

// Another name of the same file, here outside drive C:: written in place, the save would reach
// it. Refused when the directory takes no new file; replaced by a file of its own otherwise.
TEST(InPlaceSave, AFileWithAnotherNameIsNeverWrittenThrough) {
    const Bytes old = oldSavedGame();
    for (bool lockedDirectory : {true, false}) {
        SCOPED_TRACE(lockedDirectory ? "a directory that takes no new file" : "a directory that does");
        LockedDrive drive(old);
        const fs::path theirs = testing_support::freshFolder("theirs") / "theirs.gam";
        fs::remove(drive.file);
        writeBytes(theirs, old);
        fs::permissions(theirs, fs::perms(0666));
        fs::create_hard_link(theirs, drive.file);
        if (!lockedDirectory) fs::permissions(drive.file.parent_path(), fs::perms(0777));
        const ChildEnd end = asNobody([&] {
            SaveRig rig(drive.driveC);
            rig.save();
            if (!lockedDirectory)
                return std::string(rig.h->has(message("GAME SAVED.         ")) ? "" : "not saved");
            return rig.amissAfterFailure(
                "SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM HAS MORE THAN ONE LINK.");
        });
        if (end.report == kNotDroppedRoot) GTEST_SKIP() << "running as root and cannot become nobody";
        EXPECT_EQ(end.report, "");
        EXPECT_EQ(contents(theirs), old);
        EXPECT_EQ(contents(drive.file), lockedDirectory ? old : SaveRig(drive.driveC).newFile(old));
    }
}

// --- killed at random moments, over and over ---

// A game whose twelve stored fields all hold v, saved over old.
Bytes gameOf(const Bytes& old, int16_t v) {
    Bytes b = old;
    SaveGameFile::writeRecord(b, 1, 1);
    for (int n = 2; n <= SaveGameFile::kRecords; ++n) SaveGameFile::writeRecord(b, n, v);
    return b;
}

struct KillFigures {
    int runs = 0, kills = 0, saves = 0, torn = 0;
};

// Each run, a game saves again and again (each save a game of its own values) and is killed at
// a random moment; the file must then be one whole game. The moment only spreads the kills over
// the saves: whatever it is, the check is the same.
KillFigures killLoop(bool inPlace, int runs) {
    const Bytes old = gameOf(oldSavedGame(), 0);
    LockedDrive drive(old);
    if (!inPlace) fs::permissions(drive.file.parent_path(), fs::perms(0777));
    std::mt19937 random(12345);
    KillFigures figures;
    for (int run = 0; run < runs; ++run) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (inPlace && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
            std::string keys;
            for (int i = 0; i < 500; ++i) keys += "y <space> ";
            HarnessOptions o;
            o.driveC = drive.driveC;
            GameHarness h(keys, o);
            h.prepareShipView();
            (void)!::write(fds[1], "r", 1);
            for (int i = 0; i < 500; ++i) {
                const auto v = int16_t(1 + (run * 500 + i) % 30000);
                for (int n = 2; n <= SaveGameFile::kRecords; ++n)
                    h.game->state.*SaveGameFile::RecordTable[size_t(n - 1)] = v;
                h.run([](space4::Game& g) { g.saveGamePrompt(); });
                (void)!::write(fds[1], "s", 1);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        char ready = 0;
        const bool started = ::read(fds[0], &ready, 1) == 1;  // the game is built: saves begin
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(random() % 12000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        char buffer[512];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            for (ssize_t i = 0; i < n; ++i) figures.saves += buffer[i] == 's';
        ::close(fds[0]);
        if (!started) continue;
        ++figures.runs;
        figures.kills += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const Bytes now = contents(drive.file);
        figures.torn += now != gameOf(old, SaveGameFile::readRecord(now, 2));
    }
    return figures;
}

TEST(KillLoop, SavesKilledAtRandomMomentsAlwaysLeaveOneWholeGame) {
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "written in place" : "renamed into place");
        const KillFigures f = killLoop(inPlace, 100);
        if (inPlace && f.runs == 0) GTEST_SKIP() << "running as root and cannot become nobody";
        std::printf("kill loop, %s: %d runs, %d kills, %d saves done before them, torn: %d\n",
                    inPlace ? "in place" : "by rename", f.runs, f.kills, f.saves, f.torn);
        EXPECT_EQ(f.runs, 100);
        EXPECT_GT(f.kills, 0);
        EXPECT_EQ(f.torn, 0);
    }
}

}  // namespace
