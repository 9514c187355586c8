// Writes the settings' table into the README and the manual page: the command line as --help
// prints it, the config file's settings, and the manual's OPTIONS section.
//   space4-settings-docs README.md docs/space4.6
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/SettingsDocs.h"

namespace {

bool rewrite(const char* path, std::optional<std::string> (*with)(std::string_view)) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "space4-settings-docs: cannot read %s\n", path);
        return false;
    }
    const auto made = with(text.str());
    if (!made) {
        std::fprintf(stderr, "space4-settings-docs: %s has lost the marks of its generated part\n", path);
        return false;
    }
    if (*made == text.str()) return true;
    std::ofstream out(path, std::ios::binary);
    out << *made;
    out.close();
    if (!out) {
        std::fprintf(stderr, "space4-settings-docs: cannot write %s\n", path);
        return false;
    }
    std::printf("space4-settings-docs: wrote %s\n", path);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: space4-settings-docs README.md space4.6\n");
        return 2;
    }
    const bool readme = rewrite(argv[1], platform::withReadmeSettings);
    const bool manual = rewrite(argv[2], platform::withManualOptions);
    return readme && manual ? 0 : 1;
}
