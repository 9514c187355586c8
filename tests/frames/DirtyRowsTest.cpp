#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/host/DirtyRows.h"

namespace platform {
namespace {

std::unique_ptr<Frame> shownPicture() {
    auto f = std::make_unique<Frame>();
    f->graphicsMode = true;
    for (size_t i = 0; i < f->pixels.size(); ++i)
        f->pixels[i] = uint8_t(i / kScreenWidth % 8);                       // colour = row % 8
    for (size_t c = 1; c < 8; ++c) f->palette[3 * c + 1] = uint8_t(8 * c);  // 0 stays black
    return f;
}

// Changes one pixel as the graphics kit does: the row is marked written, then the serial moves.
void flip(Frame& f, int x, int y) {
    f.pixels[size_t(y) * kScreenWidth + size_t(x)] ^= 1;
    f.wrote(y);
    ++f.serial;
}

void fillRow(Frame& f, int y, uint8_t colour) {
    uint8_t* row = f.pixels.data() + size_t(y) * kScreenWidth;
    std::fill(row, row + kScreenWidth, colour);
    f.wrote(y);
    ++f.serial;
}

TEST(DirtyRows, EverythingUntilAFrameWasShown) {
    ShownFrame shown;
    auto f = shownPicture();
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{0, kScreenHeight}));
    shown.remember(*f);
    EXPECT_TRUE(shown.changedRows(*f).empty());
    shown.forget();
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{0, kScreenHeight}));
}

TEST(DirtyRows, OnlyTheRowsBetweenTheFirstAndLastChange) {
    ShownFrame shown;
    auto f = shownPicture();
    shown.remember(*f);
    flip(*f, 639, 120);  // the last pixel of row 120
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{120, 121}));
    flip(*f, 0, 479);
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{120, 480}));
}

// The marker's blink: four pixels on one row, and only those columns go to the window.
TEST(DirtyRows, OnlyTheColumnsThatChangedWithinAShortBand) {
    ShownFrame shown;
    auto f = shownPicture();
    shown.remember(*f);
    for (int x = 300; x < 304; ++x) flip(*f, x, 200);
    flip(*f, 302, 201);
    const RowSpan rows = shown.changedRows(*f);
    EXPECT_EQ(shown.changedColumns(*f, rows), (ColumnSpan{300, 304}));
    shown.remember(*f, rows);
    EXPECT_TRUE(shown.changedRows(*f).empty());
    flip(*f, 639, 10);  // two changes: the columns of both
    flip(*f, 20, 12);
    EXPECT_EQ(shown.changedColumns(*f, shown.changedRows(*f)), (ColumnSpan{20, kScreenWidth}));
    flip(*f, 639, 10);
    flip(*f, 20, 12);
    f->palette[3 * 200] = 63;  // a colour change may show anywhere on the band
    flip(*f, 7, 5);
    EXPECT_EQ(shown.changedColumns(*f, shown.changedRows(*f)), (ColumnSpan{0, kScreenWidth}));
}

// Of the frame it showed, only the rows written since are compared; another frame (the blank one
// shown before the game's) is compared row by row, whatever its serials say.
TEST(DirtyRows, AnotherFrameIsComparedEverywhere) {
    ShownFrame shown;
    auto f = shownPicture();
    shown.remember(*f);
    auto other = shownPicture();
    other->pixels[size_t(40) * kScreenWidth + 5] ^= 1;  // never marked written
    EXPECT_EQ(shown.changedRows(*other), (RowSpan{40, 41}));
}

TEST(DirtyRows, APaletteChangeMarksTheRowsThatUseTheColour) {
    ShownFrame shown;
    auto f = shownPicture();
    shown.remember(*f);
    f->palette[3 * 200] = 63;  // used nowhere
    EXPECT_TRUE(shown.changedRows(*f).empty());
    f->palette[3 * 5 + 2] = 40;  // colour 5: rows 5, 13, ..., 477
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{5, 478}));
}

TEST(DirtyRows, SwitchingThePictureOffOrOnRepaintsTheRowsNotBlack) {
    ShownFrame shown;
    auto f = shownPicture();
    f->pixels[size_t(8) * kScreenWidth + 3] =
        1;  // row 8, black but for this pixel (before anything was shown)
    shown.remember(*f);
    f->displayOn = false;
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{1, kScreenHeight}));  // row 0 is black in both
    shown.remember(*f);
    flip(*f, 0, 0);  // drawing while the display is off shows nothing
    EXPECT_TRUE(shown.changedRows(*f).empty());
    f->displayOn = true;
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{0, kScreenHeight}));
}

TEST(DirtyRows, AClearedScreenSwitchedOnOverBlackChangesNothing) {
    // A window cleared to black, then the text screen, then a mode set's cleared picture (all
    // colour 0, black in the default palette): nothing to repaint until something is drawn.
    ShownFrame shown;
    shown.rememberBlack();
    auto f = std::make_unique<Frame>();
    EXPECT_TRUE(shown.changedRows(*f).empty());
    f->graphicsMode = true;
    f->palette[3 * 9] = 63;  // a colour the screen does not use yet
    EXPECT_TRUE(shown.changedRows(*f).empty());
    f->pixels[size_t(300) * kScreenWidth + 10] = 9;
    f->wrote(300);
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{300, 301}));
}

// A row that was left unpainted when the picture came back on is black on the screen, whatever
// it held before the picture went off: drawing the old row back must repaint it.
TEST(DirtyRows, ARowLeftBlackAcrossASwitchIsKnownAsBlack) {
    ShownFrame shown;
    auto f = shownPicture();
    const auto show = [&] { shown.remember(*f, shown.changedRows(*f)); };
    show();
    f->displayOn = false;
    show();
    fillRow(*f, 1, 0);  // the first row not black
    f->displayOn = true;
    show();  // paints from row 2 on
    fillRow(*f, 1, 1);
    EXPECT_EQ(shown.changedRows(*f), (RowSpan{1, 2}));
}

}  // namespace
}  // namespace platform
