#pragma once
// The pictures of the ship's view window. The game saves the display's colours once, right after
// space.pcx is shown, and writes them back after the palette cycle and after the damage flash,
// whichever picture is in the window then; so every one of them carries the same 256 entries:
// the panel's bands, black, and one table chosen for all of them together.
#include <functional>
#include <string>
#include <vector>

#include "Quantize.h"
#include "ViewScene.h"

namespace art {

struct ViewPictureEntry {
    std::string file;
    std::function<ViewDrawing()> draw;
};
// Every view-window picture, space.pcx first.
std::vector<ViewPictureEntry> viewPictureTable();

// One picture of viewPictureTable: as drawn, and quantised to the palette all of them share.
struct ViewPicture {
    ViewDrawing drawing;
    Indexed indexed;
    float error = 0;  // blurredError(drawing.display, indexed), display units
};
// The pictures of viewPictureTable, in its order. They are drawn together on first use, since
// the palette depends on all of them.
const std::vector<ViewPicture>& viewPictures();

}  // namespace art
