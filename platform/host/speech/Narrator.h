#pragma once
// The narrator, for players who cannot see the screen: it hears what the kits report (every
// text drawn, every picture, the mode, the text screen's lines, each key the game takes) and
// gives a voice what a player would read there. It only listens: the game runs the same, to
// the retrace, with or without it.
//
// Lines drawn between two keys the game takes make one message, said line by line as they
// appear and never cut short by itself. The first line of a new message (after the player has
// pressed a key and the game has answered with news) cuts short whatever is still being said:
// the player has moved on, as the screen has. The read-out and the panel's labels are not
// read; the ship's view's idle hint and the names of the screens are said without cutting.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/speech/SpeechKey.h"
#include "platform/host/speech/Voice.h"
#include "platform/kits/Console.h"

namespace platform {

class Narrator final : public Trace {
public:
    // now: the machine's time, for the voice.
    Narrator(Voice& voice, std::function<Nanos()> now);

    // The ship's figures that the status key reads after the screen's name (from the game's
    // record, read when the key is pressed), once a game is on; none: the screen's name alone.
    void setShipStatus(std::function<std::string()> figures) { figures_ = std::move(figures); }

    // Repeat: the last message again. Status: the screen that is up and the ship's figures.
    // Stop: silence. What the keys say is cut short by the game's next news.
    void press(SpeechKey key);

    void text(int x, int y, int fg, int bg, std::string_view s) override;
    void picture(std::string_view name, int x, int y) override;
    void key(std::string_view key) override;
    void mode(bool graphics) override;
    void print(std::string_view s) override;

private:
    void hear(const std::string& line, bool news);
    void newScreen(std::string_view name);
    void sayAfresh(const std::vector<std::string>& lines);

    Voice& voice_;
    std::function<Nanos()> now_;
    std::function<std::string()> figures_;

    std::string screen_ = "TEXT SCREEN";                // the name of the screen that is up
    std::map<std::pair<int, int>, std::string> drawn_;  // each place's text since the last key
    std::vector<std::string> message_;                  // the lines of the latest message
    bool keyTaken_ = false;  // since the latest news: the next news starts a new message
    bool cutFirst_ = false;  // the next news first silences what is being said
    bool playing_ = false;   // the read-out has been drawn since the last mode set: a game is on
};

}  // namespace platform
