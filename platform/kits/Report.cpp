/*
 * Prints a length-bounded message on standard error, so it needs no terminator.
 */
#include "platform/kits/Report.h"

#include <cstdio>

namespace platform {

void reportToPlayer(std::string_view message) {
    std::fprintf(stderr, "space4: %.*s\n", int(message.size()), message.data());
}

}  // namespace platform
