// What a long key script costs in memory: a script of a million moves read and played through
// the headless typist's reader, and the resident memory it added beyond its own text.
//
//   build/bench_key_script_memory [STEPS]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/KeyScript.h"

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long steps = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    std::string text;
    for (long i = 0; i < steps / 2; ++i) text += "<left> <right> ";
    const size_t textBytes = text.size();
    const long before = residentKb();
    platform::ScriptError error;
    auto script = platform::KeyScript::read(std::move(text), &error);
    if (!script) {
        std::fprintf(stderr, "key script: %s\n", error.message.c_str());
        return 1;
    }
    long keys = 0;
    for (auto reader = script->reader(); auto step = reader.next();) keys += !step->key.empty();
    const long after = residentKb();
    std::printf(
        "%ld steps (%zu bytes of text): %ld keys read, resident memory grew by %ld kB (%.2f bytes a step)\n",
        long(script->steps()), textBytes, keys, after - before,
        double(after - before) * 1024.0 / double(std::max<size_t>(script->steps(), 1)));
    return 0;
}
