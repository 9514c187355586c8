#include "Pictures.h"

namespace art {

std::vector<PictureEntry> pictureTable() {
    std::vector<PictureEntry> table = {
        {"galaxy.pcx", makeGalaxy},
        {"instr.pcx", makePanel},
        {"space.pcx", makeSpaceView},
        {"title.pcx", makeTitle},
    };
    for (int race = 1; race <= 7; ++race)
        table.push_back({"ship" + std::to_string(race) + ".pcx", [race] { return makeShip(race); }});
    table.push_back({"exp.pcx", [] { return makeExplosion(1); }});
    table.push_back({"exp2.pcx", [] { return makeExplosion(2); }});
    table.push_back({"base.pcx", makeStarBase});
    table.push_back({"PLANET1.PCX", makeDesertPlanet});
    table.push_back({"PLANET2.PCX", makeRingedPlanet});
    table.push_back({"ANCIENT.PCX", makeDerelict});
    return table;
}

}  // namespace art
