// Every input the fuzzers start from or once crashed on, through the same entries: the seeds
// made in fuzz/targets/Seeds.cpp and the data folder's files, the checked-in corpus
// fuzz/corpus/<target>/ (what long runs found beyond the seeds), each saved crash of
// fuzz/regressions/<target>/, and, when SPACE4_FUZZ_CORPUS names a folder, each file of its
// <target>/ folder (a corpus grown by scripts/fuzz.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "fuzz/targets/FuzzTargets.h"

namespace fuzzing {
// Test names and messages show the target by its name.
void PrintTo(const Target& t, std::ostream* out) { *out << t.name; }
}  // namespace fuzzing

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzInputs : public ::testing::TestWithParam<fuzzing::Target> {
protected:
    static void SetUpTestSuite() { fuzzing::setDataDir(SPACE4_DATA_DIR_FOR_TESTS); }
    void feed(const std::string& name, const std::vector<uint8_t>& bytes) {
        SCOPED_TRACE(name);
        try {
            GetParam().entry(bytes);
        } catch (const fuzzing::CheckFailed& e) {
            ADD_FAILURE() << e.what();
        }
        ++fed;
    }
    int fed = 0;
};

TEST_P(FuzzInputs, SeedsAndDataFilesPass) {
    for (const fuzzing::Seed& seed : fuzzing::seedsFor(GetParam().name)) feed(seed.name, seed.bytes);
    EXPECT_GT(fed, 0);
}

TEST_P(FuzzInputs, TheCorpusPasses) {
    std::vector<fs::path> folders = {fs::path(SPACE4_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name};
    if (const char* grown = std::getenv("SPACE4_FUZZ_CORPUS"); grown && *grown)
        folders.push_back(fs::path(grown) / GetParam().name);
    for (const fs::path& folder : folders)
        for (const fs::path& file : filesIn(folder)) feed(file.filename().string(), contents(file));
}

TEST_P(FuzzInputs, SavedCrashesStayFixed) {
    const fs::path folder = fs::path(SPACE4_SOURCE_DIR) / "fuzz" / "regressions" / GetParam().name;
    for (const fs::path& file : filesIn(folder)) feed(file.filename().string(), contents(file));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs,
                         ::testing::ValuesIn(fuzzing::targetTable().begin(), fuzzing::targetTable().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
