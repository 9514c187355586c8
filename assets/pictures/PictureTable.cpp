/*
 * Pairs each picture file name with a function that draws it, three fixed entries first, then the
 * view-window ones.
 */
#include "Pictures.h"
#include "ViewPictures.h"

namespace art {

std::vector<PictureEntry> pictureTable() {
    std::vector<PictureEntry> table = {
        {"galaxy.pcx", makeGalaxy},
        {"instr.pcx", makePanel},
        {"title.pcx", makeTitle},
    };
    const std::vector<ViewPictureEntry> view = viewPictureTable();
    // The closure keeps its own k, which must pick the same picture in both lists.
    for (size_t k = 0; k < view.size(); ++k)
        table.push_back({view[k].file, [k] { return viewPictures()[k].indexed; }});
    return table;
}

}  // namespace art
