// The pictures of the view window as the generator drew them, before and after the palette that
// all of them share: each subject meant to be seen whole stands inside the window, and the shared
// palette with its dither keeps every picture close to what was drawn.
//
// Only the generator has the drawings before their palette, so it measures them as it draws and
// writes the figures beside the data; each line names the CRC-32 of the file it measured, so the
// figures are checked against the very files the game reads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kViewPictureTable[] = {"space.pcx", "ship1.pcx",   "ship2.pcx",   "ship3.pcx",  "ship4.pcx",
                                         "ship5.pcx", "ship6.pcx",   "ship7.pcx",   "exp.pcx",    "exp2.pcx",
                                         "base.pcx",  "PLANET1.PCX", "PLANET2.PCX", "ANCIENT.PCX"};
// Pictures that show their subject whole; the others are cut by the frame on purpose (a hull
// too large for the window, a planet's limb, the field of stars).
const char* const kWholeSubjectTable[] = {"ship1.pcx", "ship2.pcx", "ship3.pcx", "ship4.pcx", "ship5.pcx",
                                          "ship6.pcx", "ship7.pcx", "exp.pcx",   "exp2.pcx",  "PLANET2.PCX"};
constexpr int kViewWidth = 316, kViewHeight = 320;

struct Figures {
    unsigned long crc = 0;
    float error = 0;
    std::optional<std::array<int, 4>> subject;  // left, top, right, bottom, both corners included
};

std::map<std::string, Figures> readFigures() {
    std::map<std::string, Figures> figures;
    std::ifstream in(SPACE4_ART_FIGURES_FOR_TESTS);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        Figures f;
        fields >> file >> std::hex >> f.crc >> std::dec >> f.error;
        std::array<int, 4> corners{};
        if (fields >> corners[0] >> corners[1] >> corners[2] >> corners[3]) f.subject = corners;
        figures[file] = f;
    }
    return figures;
}

const std::map<std::string, Figures>& figures() {
    static const std::map<std::string, Figures> read = readFigures();
    return read;
}

std::string testName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

class ViewArt : public testing::TestWithParam<const char*> {
protected:
    const Figures& measured() const { return figures().at(GetParam()); }
    void SetUp() override {
        ASSERT_TRUE(figures().count(GetParam()))
            << SPACE4_ART_FIGURES_FOR_TESTS << " has no figures of " << GetParam()
            << ": build the target space4_data, which writes them while it draws the pictures";
    }
};

TEST_P(ViewArt, FiguresAreOfTheFileTheGameReads) {
    std::ifstream in(std::filesystem::path(SPACE4_DATA_DIR_FOR_TESTS) / GetParam(), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << GetParam();
    EXPECT_EQ(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())), measured().crc)
        << "the figures were measured on another drawing of " << GetParam();
}

// The picture in its palette against the picture as drawn, both blurred by a pixel as the eye
// blurs a dither's grain, in display units (0..63): the root of the mean squared difference.
TEST_P(ViewArt, StaysCloseToTheDrawingInTheSharedPalette) {
    EXPECT_GT(measured().error, 0.0f) << "no picture comes out exact in 256 colours: a figure is missing";
    EXPECT_LE(measured().error, 0.30f);
}

// Clear of the window's edges by a few pixels, so that nothing of it ends flat against one.
TEST_P(ViewArt, ShowsItsSubjectWholeInsideTheWindow) {
    const bool whole = std::find_if(std::begin(kWholeSubjectTable), std::end(kWholeSubjectTable),
                                    [&](const char* f) { return std::string(f) == GetParam(); }) !=
                       std::end(kWholeSubjectTable);
    if (!whole) {
        EXPECT_FALSE(measured().subject) << "a subject cut by the frame on purpose has no box";
        return;
    }
    ASSERT_TRUE(measured().subject) << "no subject box for " << GetParam();
    const auto [left, top, right, bottom] = *measured().subject;
    constexpr int kMargin = 4;
    ASSERT_LE(left, right);
    ASSERT_LE(top, bottom);
    EXPECT_GE(left, kMargin);
    EXPECT_GE(top, kMargin);
    EXPECT_LE(right, kViewWidth - 1 - kMargin);
    EXPECT_LE(bottom, kViewHeight - 1 - kMargin);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ViewArt, testing::ValuesIn(kViewPictureTable), testName);

}  // namespace
