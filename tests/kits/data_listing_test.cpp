// The data folder's listing is read once, yet a file added or removed later is seen.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/kits/DataDirectory.h"
#include "tests/harness/TempFolder.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(DataListing, FilesAddedOrRemovedAfterTheFirstLookUpAreSeen) {
    const fs::path dir = testing_support::freshFolder("listing");
    touch(dir / "Space.PCX");
    platform::DataDirectory data(dir);
    ASSERT_TRUE(data.find("space.pcx"));
    touch(dir / "LATER.MDI");
    EXPECT_EQ(data.find("later.mdi"), dir / "LATER.MDI");
    fs::remove(dir / "Space.PCX");
    EXPECT_FALSE(data.find("SPACE.pcx"));
    EXPECT_FALSE(data.find("none.pcx"));
}

}  // namespace
