// Finding the data folder: the order of the places, the XDG rules, the installed tree moved as a
// whole, and a clear message naming every place when none holds the data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../harness/TempFolder.h"
#include "platform/host/DataLookup.h"

namespace {

namespace fs = std::filesystem;
using platform::DataLookupInputs;
using platform::findDataDir;

// Builds throwaway folder trees and checks which place the lookup picks and which places it
// reports having tried. A folder counts as holding data once it contains space.fnt, so the helper
// below plants that one file with dummy contents. The first four tests call findDataDir directly
// on a Tree, each changing only the inputs it is about. The last two copy the real binary into a
// CopiedProgram tree and run it through the shell, judging it by exit status and error text.
fs::path withData(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "space.fnt") << "font";
    return folder;
}

// A scratch tree: prefix/bin/space4 (not run, only its folder matters) and the places below.
struct Tree {
    // Must stay the first member: members are initialised in declaration order and the paths below
    // are built from it.
    fs::path root = testing_support::freshFolder("lookup");
    fs::path program = root / "prefix" / "bin" / "space4";
    fs::path beside = root / "prefix" / "bin" / "data";
    fs::path installed = root / "prefix" / "share" / "space4";
    fs::path configured = root / "configured";
    fs::path xdg = root / "xdg";
    // Leaves commandLine and configured unset for each test to fill in. XDG always points inside
    // the scratch tree, so the defaults under /usr come into play only where a test asks for them.
    DataLookupInputs inputs() const {
        DataLookupInputs in;
        in.program = program;
        in.xdgDataDirs = xdg.string();
        return in;
    }
};

TEST(DataLookup, EachPlaceIsTakenOnlyWhenTheOnesBeforeItHoldNoData) {
    struct Case {
        const char* what;
        int firstWithData;
    };  // index into the places below
    for (const Case c : {Case{"configured", 0}, Case{"beside", 1}, Case{"installed", 2}, Case{"xdg", 3}}) {
        Tree t;
        const fs::path places[] = {t.configured, t.beside, t.installed, t.xdg / "space4"};
        // Data goes into the expected place and all later ones, so a wrong order shows up. With
        // firstWithData 2, installed and xdg both hold the font, installed must win, and tried
        // lists three places, the winner included.
        for (int i = c.firstWithData; i < 4; ++i) withData(places[i]);
        DataLookupInputs in = t.inputs();
        in.configured = t.configured;
        const auto found = findDataDir(in);
        ASSERT_TRUE(found.folder) << c.what;
        EXPECT_EQ(*found.folder, places[c.firstWithData]) << c.what;
        EXPECT_EQ(found.tried.size(), size_t(c.firstWithData + 1)) << c.what;
    }
}

TEST(DataLookup, TheCommandLineFolderIsTakenAloneEvenWithoutTheFont) {
    Tree t;
    withData(t.beside);
    fs::create_directories(t.configured);  // a folder, but damaged: the game will say what is wrong
    DataLookupInputs in = t.inputs();
    in.commandLine = t.configured;
    EXPECT_EQ(findDataDir(in).folder, t.configured);
    in.commandLine = t.root / "no such folder";
    const auto missing = findDataDir(in);
    EXPECT_FALSE(missing.folder);
    EXPECT_EQ(missing.tried, std::vector<fs::path>{in.commandLine});
}

TEST(DataLookup, XdgDataDirsKeepsItsOrderSkipsRelativeEntriesAndHasADefault) {
    Tree t;
    withData(t.root / "second" / "space4");
    withData("relative/space4");  // below the test's working folder: must not be taken
    DataLookupInputs in = t.inputs();
    // Four entries: a relative one, a folder without data, an empty one from the double colon, and
    // the folder that wins. The checks on the last two tried places show that the empty entry adds
    // nothing between first and second.
    in.xdgDataDirs = "relative:" + (t.root / "first").string() + "::" + (t.root / "second").string();
    const auto found = findDataDir(in);
    EXPECT_EQ(found.folder, t.root / "second" / "space4");
    EXPECT_EQ(found.tried.back(), t.root / "second" / "space4");
    EXPECT_EQ(found.tried[found.tried.size() - 2], t.root / "first" / "space4");
    fs::remove_all("relative");

    // An unset variable and an empty one must both give the default pair. The places are counted
    // from the end because those near the program are tried first.
    for (const std::optional<std::string>& unset :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        in.xdgDataDirs = unset;
        const auto tried = findDataDir(in).tried;
        ASSERT_GE(tried.size(), 2u);
        EXPECT_EQ(tried[tried.size() - 2], fs::path("/usr/local/share/space4"));
        EXPECT_EQ(tried.back(), fs::path("/usr/share/space4"));
    }
}

TEST(DataLookup, TheMessageNamesEveryPlaceLookedIn) {
    Tree t;
    DataLookupInputs in = t.inputs();
    in.configured = t.configured;
    const auto result = findDataDir(in);
    EXPECT_FALSE(result.folder);
    const std::string text = platform::describeMissingData(result);
    EXPECT_NE(text.find("space.fnt"), std::string::npos) << text;
    // The leading newline and two spaces require each place to start an indented line of its own.
    for (const fs::path& place : {t.configured, t.beside, t.installed, t.xdg / "space4"})
        EXPECT_NE(text.find("\n  " + place.string()), std::string::npos) << place << "\n" << text;
}

// The real program, copied with its data as an installation would lay them out.
struct CopiedProgram {
    fs::path root = testing_support::freshFolder("moved");
    fs::path program = root / "usr" / "bin" / "space4";
    CopiedProgram(bool withData) {
        fs::create_directories(program.parent_path());
        fs::copy_file(SPACE4_BINARY, program);
        fs::create_directories(root / "usr" / "share");
        if (withData)
            fs::copy(SPACE4_DATA_DIR_FOR_TESTS, root / "usr" / "share" / "space4",
                     fs::copy_options::recursive);
    }
    // Returns the exit status, or -1 if the program did not exit normally, and fills err with what
    // it wrote to stderr.
    int run(std::string& err) const {
        const fs::path errFile = root / "err";
        // Working folder and XDG_DATA_DIRS both point into the copied tree, so data installed on
        // the machine cannot satisfy the search.
        const std::string cmd = "cd " + root.string() + " && XDG_DATA_DIRS=" + (root / "xdg").string() + " " +
                                program.string() + " --headless --nosound --drive-c " +
                                (root / "c").string() + " --keys '<space*4> <esc> y' > /dev/null 2> " +
                                errFile.string();
        const int raw = std::system(cmd.c_str());
        std::ifstream in(errFile);
        std::stringstream s;
        s << in.rdbuf();
        err = s.str();
        // std::system gives a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256 and is unpacked to 1 here.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST(DataLookup, AnInstalledTreeMovedElsewhereStillFindsItsData) {
    std::string err;
    EXPECT_EQ(CopiedProgram(true).run(err), 0) << err;
}

TEST(DataLookup, AProgramWithoutItsDataSaysWhereItLookedAndNeverUsesTheBuildTree) {
    // usr/share exists in this copy but has no space4 folder, so every place searched comes up
    // empty.
    const CopiedProgram copy(false);
    std::string err;
    EXPECT_EQ(copy.run(err), 1);
    EXPECT_NE(err.find("no game data"), std::string::npos) << err;
    EXPECT_NE(err.find((copy.root / "usr" / "share" / "space4").string()), std::string::npos) << err;
    EXPECT_NE(err.find((copy.root / "xdg" / "space4").string()), std::string::npos) << err;
}

}  // namespace
