// The pictures of the view window as the generators draw them, before and after the palette
// that all of them share: each subject meant to be seen whole stands inside the window, and the
// shared palette with its dither keeps every picture close to what was drawn.
#include <gtest/gtest.h>

#include "assets/pictures/Pictures.h"
#include "assets/pictures/ViewPictures.h"

namespace {

std::string testName(const testing::TestParamInfo<size_t>& info) {
    std::string name = art::viewPictureTable()[info.param].file;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

class ViewArt : public testing::TestWithParam<size_t> {
protected:
    const art::ViewPicture& picture() const { return art::viewPictures()[GetParam()]; }
};

// Clear of the window's edges by a few pixels, so that nothing of it ends flat against one.
TEST_P(ViewArt, ShowsItsSubjectWholeInsideTheWindow) {
    const art::ViewDrawing& drawing = picture().drawing;
    if (!drawing.subject) GTEST_SKIP() << "a picture cut by the frame on purpose";
    const art::Box& box = *drawing.subject;
    constexpr int kMargin = 4;
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.left, kMargin);
    EXPECT_GE(box.top, kMargin);
    EXPECT_LE(box.right, art::kViewWidth - 1 - kMargin);
    EXPECT_LE(box.bottom, art::kViewHeight - 1 - kMargin);
}

// The picture in its palette against the picture as drawn, both blurred by a pixel as the eye
// blurs a dither's grain, in display units (0..63): the root of the mean squared difference.
// Alone, with a table of its own, a picture comes within 0.26; in the one table all of them
// share, within 0.35.
TEST_P(ViewArt, StaysCloseToTheDrawingInTheSharedPalette) {
    EXPECT_LE(art::blurredError(picture().drawing.display, picture().indexed), 0.35f);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ViewArt, testing::Range(size_t(0), art::viewPictureTable().size()), testName);

}  // namespace
