// A saved game that is mostly holes (a file of 256 MiB with a few bytes of data): a save keeps
// its length and its other bytes without filling the holes, so it costs what the data costs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SaveRig.h"

namespace {

using namespace saverig;

uint64_t allocated(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? uint64_t(st.st_blocks) * 512 : 0;
}

TEST(SparseSavedGame, ASaveKeepsTheHolesAndTheLength) {
    constexpr uint64_t kLength = uint64_t(256) << 20;
    for (bool dataAtTheEnd : {true, false}) {
        SCOPED_TRACE(dataAtTheEnd ? "data at the end" : "a hole at the end");
        SaveRig rig(testing_support::freshFolder("sparse"));
        const Bytes old = oldSavedGame();
        writeBytes(rig.file(), old);
        fs::resize_file(rig.file(), kLength);
        if (dataAtTheEnd) {
            std::fstream f(rig.file(), std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(std::streamoff(kLength - 1));
            f.put('x');
        }
        const uint64_t before = allocated(rig.file());
        ASSERT_EQ(rig.save(), "returned");
        EXPECT_TRUE(rig.h->has(message("GAME SAVED.         ")));
        EXPECT_EQ(fs::file_size(rig.file()), kLength);
        EXPECT_LE(allocated(rig.file()), before + 64 * 1024) << "the holes were filled";
        std::ifstream in(rig.file(), std::ios::binary);
        Bytes start(old.size());
        in.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
        EXPECT_EQ(start, rig.newFile(old));
        in.seekg(std::streamoff(kLength - 1));
        EXPECT_EQ(in.get(), dataAtTheEnd ? 'x' : 0);
    }
}

}  // namespace
