// One libFuzzer program per target; SPACE4_FUZZ_TARGET names it.
//
// Environment: SPACE4_DATA_DIR overrides the data folder the program was built with;
// SPACE4_FUZZ_WRITE_SEEDS=DIR writes the target's seeds into DIR and exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "fuzz/targets/FuzzTargets.h"

namespace {

const fuzzing::Target* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* data = std::getenv("SPACE4_DATA_DIR");
    fuzzing::setDataDir(data && *data ? data : SPACE4_FUZZ_DATA_DIR);
    for (const fuzzing::Target& t : fuzzing::targetTable())
        if (std::strcmp(t.name, SPACE4_FUZZ_TARGET) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", SPACE4_FUZZ_TARGET);
        std::exit(2);
    }
    if (const char* dir = std::getenv("SPACE4_FUZZ_WRITE_SEEDS")) {
        std::filesystem::create_directories(dir);
        for (const fuzzing::Seed& seed : fuzzing::seedsFor(target->name)) {
            std::ofstream out(std::filesystem::path(dir) / seed.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target->entry({data, size});
    return 0;
}
