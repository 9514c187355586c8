// A stand-in for speech-dispatcher's client library, found as libspeechd.so.2 through
// LD_LIBRARY_PATH: each call the game makes is written as a line to the file named by
// SPACE4_FAKE_SPEECHD_LOG ("rate N", "say TEXT", "cancel"), so the window's tests hear what
// the narrator would have said, without a speech service.
#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* what, const char* text) {
    const char* path = std::getenv("SPACE4_FAKE_SPEECHD_LOG");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s%s%s\n", what, text ? " " : "", text ? text : "");
        std::fclose(f);
    }
}

int connection;  // what the game holds as its connection

}  // namespace

extern "C" {

void* spd_open2(const char*, const char*, const char*, int, void*, int, char**) { return &connection; }
int spd_say(void*, int, const char* text) {
    note("say", text);
    return 0;
}
int spd_cancel(void*) {
    note("cancel", nullptr);
    return 0;
}
int spd_set_voice_rate(void*, int rate) {
    char n[16];
    std::snprintf(n, sizeof n, "%d", rate);
    note("rate", n);
    return 0;
}
void spd_close(void*) { note("close", nullptr); }
}
