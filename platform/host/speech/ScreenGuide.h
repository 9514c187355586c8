#pragma once
// What the narrator knows of this game's screen beyond its texts: the texts that are furniture
// (the coordinate read-out, redrawn at every move, and the panel's labels), the one line that
// only says the ship's view is idle, and what each picture shows.
#include <string_view>

namespace platform {

struct PictureSubject {
    std::string_view file;    // as the game names it; matched without regard to case
    std::string_view screen;  // a full-screen picture: the screen it makes; empty otherwise
    std::string_view said;    // what is said when it is shown; empty: the text says it
};

// The picture's entry, or null for one that shows nothing worth a word (the plain view of
// space, an alien ship whose race the text names).
const PictureSubject* pictureSubject(std::string_view file);

// A text at this place is not a line of news: the read-out and the panel's labels.
bool furnitureAt(int x, int y);
// The coordinate read-out's place: drawn once a game is on, at every move.
bool readoutAt(int x, int y);

// The ship's view's own hint, drawn each time an episode gives the view back: it is said, but
// it neither starts a message nor cuts one short.
bool idleLine(std::string_view text);

}  // namespace platform
