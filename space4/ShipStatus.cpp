#include "space4/ShipStatus.h"

namespace space4 {

namespace {

// The read-out's texts carry a leading blank (" 644").
std::string figure(const std::string& readout) {
    const size_t first = readout.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : readout.substr(first);
}

}  // namespace

std::string shipStatus(const GameState& s) {
    std::string out;
    // Before the first move there is no read-out yet.
    if (!figure(s.xReadout).empty())
        out += "POSITION X: " + figure(s.xReadout) + " Y: " + figure(s.yReadout) + ". ";
    const struct {
        const char* name;
        int16_t value;
    } figures[] = {{"FUEL", s.fuel},        {"FOOD", s.food}, {"ENERGY", s.energy},
                   {"SHIELDS", s.shields},  {"HULL", s.hull}, {"TORPEDOS", s.torpedoPower},
                   {"LASERS", s.laserPower}};
    for (const auto& f : figures) out += std::string(f.name) + " " + std::to_string(f.value) + ". ";
    out.pop_back();
    return out;
}

}  // namespace space4
