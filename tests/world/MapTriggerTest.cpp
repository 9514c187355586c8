// The twelve places of the galactic map as the player reaches them: a cursor key that puts the
// ship exactly on a place starts its episode in the ship's view; one pixel off starts nothing.
#include <gtest/gtest.h>

#include "../harness/Draws.h"
#include "../harness/GameHarness.h"

namespace {

using testing_support::GameHarness;

struct Place {
    int16_t x, y;
    const char* picture;  // what the episode shows in the view window
    int fg;
    const char* firstLine;
};

const Place kPlaceTable[] = {
    {221, 110, "base.pcx", 252, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN "},
    {87, 55, "base.pcx", 252, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN "},
    {332, 225, "base.pcx", 252, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN "},
    {520, 307, "base.pcx", 252, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN "},
    {610, 140, "base.pcx", 252, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN "},
    {44, 140, "base.pcx", 252, "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN "},
    {123, 79, "PLANET1.PCX", 250, "YOU HAVE FOUND THE PLANET OIGLAM. THE RUINS INDICATE"},
    {255, 188, "PLANET2.PCX", 250, "THIS IS THE PLANET CALMELAX. SENSORS INDICATE A STRUCTURE"},
    {331, 66, "PLANET1.PCX", 250, "YOU ARRIVE AT AN UNKNOWN DESERT WORLD. AMONGST THE SANDS"},
    {522, 411, "PLANET1.PCX", 250, "THIS IS THE PLANET RIBIA. YOU FIND THE REMAINS OF "},
    {441, 234, "PLANET2.PCX", 250, "YOU HAVE REACHED THE PLANET TALA. THE HIGH PRIESTS OF THE"},
    {88, 314, "ANCIENT.PCX", 250, "YOU HAVE FOUND THE DERELICT DURALG SHIP. IT GLIDES"},
};

struct Arrival {
    std::vector<std::string> pictures;  // every picture shown after the key
    std::vector<std::string> texts;
    int16_t mapView;
};

// The ship on the galactic map at (x, y); the player presses one cursor key.
Arrival moveFrom(int16_t x, int16_t y, const std::string& key, bool onMap = true) {
    GameHarness h(key);
    h.prepareShipView();
    auto& g = *h.game;
    g.state.shipX = x, g.state.shipY = y;
    if (onMap) {
        g.state.mapView = 0;
        g.state.pictureName = "galaxy.pcx";
        g.showPicture();
    }
    g.random().seed(testing_support::quietSeed());
    h.lines.clear();
    EXPECT_EQ(h.run([](space4::Game& game) { game.navigationLoop(); }), "script");
    Arrival a{{}, {}, g.state.mapView};
    for (const auto& l : h.lines) {
        if (l.rfind("picture ", 0) == 0) a.pictures.push_back(l);
        if (l.rfind("text ", 0) == 0 && l.rfind("text 256 460 ", 0) != 0) a.texts.push_back(l);
    }
    return a;
}

TEST(MapPlaces, EachPlaceStartsItsEpisodeInTheShipsViewWhenTheShipLandsExactlyOnIt) {
    for (const Place& p : kPlaceTable) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const Arrival a = moveFrom(int16_t(p.x - 1), p.y, "<right>");
        // From the map: the panel, the ship's view, then the place's own picture in the window.
        const std::vector<std::string> pictures = {"picture instr.pcx 0 0", "picture space.pcx 160 20",
                                                   std::string("picture ") + p.picture + " 160 20"};
        EXPECT_EQ(a.pictures, pictures);
        EXPECT_NE(
            std::find(a.texts.begin(), a.texts.end(), GameHarness::textLine(25, 355, p.fg, 240, p.firstLine)),
            a.texts.end());
        EXPECT_EQ(a.mapView, 1);
    }
}

TEST(MapPlaces, OnePixelOffAPlaceStartsNothing) {
    struct Approach {
        int16_t dx, dy;
        const char* key;
    };  // where the ship ends, and the key that took it there
    const Approach kAround[] = {{-1, 0, "<right>"}, {1, 0, "<left>"}, {0, -1, "<down>"}, {0, 1, "<up>"}};
    for (const Place& p : kPlaceTable)
        for (const Approach& a : kAround) {
            SCOPED_TRACE(std::to_string(p.x + a.dx) + "," + std::to_string(p.y + a.dy));
            const int16_t endX = int16_t(p.x + a.dx), endY = int16_t(p.y + a.dy);
            const int16_t fromX = int16_t(endX + a.dx), fromY = int16_t(endY + a.dy);
            const Arrival arrival = moveFrom(fromX, fromY, a.key);
            EXPECT_TRUE(arrival.pictures.empty());
            EXPECT_TRUE(arrival.texts.empty());
            EXPECT_EQ(arrival.mapView, 0);
        }
}

TEST(MapPlaces, InTheShipsViewAPlaceKeepsTheViewAndShowsOnlyItsPicture) {
    const Place& base = kPlaceTable[0];
    const Arrival a = moveFrom(base.x, int16_t(base.y + 1), "<up>", false);
    EXPECT_EQ(a.pictures, std::vector<std::string>{"picture base.pcx 160 20"});
}

}  // namespace
