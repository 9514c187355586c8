/*
 * Holds fixed tables of pictures and text positions and compares against them, keeping no state,
 * so that the narrator can put words to a picture and tell news from the standing parts of the
 * screen.
 */
#include "platform/host/speech/ScreenGuide.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

constexpr PictureSubject PictureSubjectTable[] = {
    {"title.pcx", "TITLE SCREEN", ""},
    {"galaxy.pcx", "GALACTIC MAP", "GALACTIC MAP."},
    {"instr.pcx", "SHIP'S VIEW", "SHIP'S VIEW."},
    {"base.pcx", "", "A STAR BASE IS IN VIEW."},
    {"planet1.pcx", "", "A PLANET IS IN VIEW."},
    {"planet2.pcx", "", "A PLANET IS IN VIEW."},
    {"ancient.pcx", "", "AN ANCIENT SHIP IS IN VIEW."},
    {"exp.pcx", "", "AN EXPLOSION."},
};

// std::equal with both ends given also compares lengths, so a mere prefix does not match. The
// casts keep tolower() defined for a char with a negative value.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

struct Place {
    int x, y;
};
// Has to stay in FurnitureTable too: Narrator::text() asks readoutAt() only after furnitureAt()
// has said yes, and would otherwise not learn that a game is on.
constexpr Place kReadout = {256, 460};
// The read-out (on the map and in the ship's view) and the six labels of the status panel.
constexpr Place FurnitureTable[] = {kReadout,  {22, 85},   {22, 145}, {22, 205},
                                    {512, 85}, {512, 145}, {512, 205}};

}  // namespace

const PictureSubject* pictureSubject(std::string_view file) {
    for (const PictureSubject& p : PictureSubjectTable)
        if (sameName(p.file, file)) return &p;
    return nullptr;
}

bool furnitureAt(int x, int y) {
    return std::any_of(std::begin(FurnitureTable), std::end(FurnitureTable),
                       [&](Place p) { return p.x == x && p.y == y; });
}

bool readoutAt(int x, int y) { return x == kReadout.x && y == kReadout.y; }

// The whole line must match, case included; the narrator trims the padding blanks before it asks.
bool idleLine(std::string_view text) { return text == "PRESS SPACEBAR FOR NAVIGATION SCREEN."; }

}  // namespace platform
