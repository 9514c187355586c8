#pragma once
// The program run headless, as a player's tools run it: a key script or a recording in, and the
// trace, state, screenshot, sound and recording it writes read back.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../harness/TempFolder.h"

namespace recording_rig {

namespace fs = std::filesystem;

inline std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct ProgramRun {
    int status = -1;
    std::string trace, state, screenshot, audio, recording, errors;
};

// One headless run in a fresh folder; `args` decide the keys (--keys or --keys-file).
inline ProgramRun headless(const std::string& args, bool record = false) {
    const fs::path dir = testing_support::freshFolder("replay");
    const std::string cmd = std::string(SPACE4_BINARY) + " --headless --drive-c " + (dir / "c").string() +
                            " --trace " + (dir / "trace").string() + " --state " + (dir / "state").string() +
                            " --screenshot " + (dir / "shot.png").string() + " --audio-out " +
                            (dir / "sound.wav").string() +
                            (record ? " --record " + (dir / "rec").string() : "") + " " + args +
                            " > /dev/null 2> " + (dir / "errors").string();
    const int raw = std::system(cmd.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.trace = contents(dir / "trace");
    r.state = contents(dir / "state");
    r.screenshot = contents(dir / "shot.png");
    r.audio = contents(dir / "sound.wav");
    r.recording = contents(dir / "rec");
    r.errors = contents(dir / "errors");
    return r;
}

// Replays a recording (or any script) given as text.
inline ProgramRun replay(const std::string& recording) {
    const fs::path file = testing_support::freshFolder("recording") / "rec.txt";
    write(file, recording);
    return headless("--keys-file " + file.string());
}

// The start of a session script for the real window, run by bash with $1 the folder and $2 the
// program: a private X server for the rest of the script, SDL without sound, a home of its own,
// and `window TITLE` to wait until a window of that title is there. Its waits are for what comes
// (generous, for a busy machine), never for a time.
inline const std::string kWindowSessionStart = R"(#!/bin/bash
set -u
dir=$1; bin=$2
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for i in $(seq 600); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$dir/display")
export SDL_AUDIODRIVER=dummy HOME="$dir/home" XDG_CONFIG_HOME="$dir/config"
# In a sanitizer build, Xlib's and SDL's allocations kept until exit would count as leaks; the
# game's own are caught by the headless runs.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
window() { timeout 120 xdotool search --sync --name "$1" >/dev/null; }
)";

inline bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0;
}

// A window session (a script that starts with kWindowSessionStart, its runs' standard errors in
// err1 and err2) run in dir against the built program.
struct WindowSession {
    int status = -1;        // the script's exit status
    std::string errors;     // what the program's runs said on standard error
    bool noWindow = false;  // the program was built without a window
};
inline WindowSession runWindowSession(const fs::path& dir, const std::string& script) {
    write(dir / "session.sh", script);
    WindowSession run;
    const int raw = std::system(
        ("bash " + (dir / "session.sh").string() + " " + dir.string() + " " + SPACE4_BINARY).c_str());
    run.status = WEXITSTATUS(raw);
    run.errors = contents(dir / "err1") + contents(dir / "err2");
    run.noWindow = run.errors.find("built without a window") != std::string::npos;
    return run;
}

// The value of one field in a state dump, or "" when it is missing.
inline std::string field(const std::string& state, const std::string& name) {
    for (const std::string& line : lines(state))
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    return {};
}

}  // namespace recording_rig
