#pragma once
// The one way a host is started: options -> host -> machine -> game. Every program that runs the
// game (the desktop's, the page's) starts here, with a table of the hosts it was built with.
#include <chrono>
#include <memory>
#include <span>
#include <string_view>

#include "platform/host/Host.h"
#include "platform/host/Options.h"

namespace launch {

struct HostRow {
    std::string_view name;
    bool (*wanted)(const platform::Options&);  // null: whenever no row above it is wanted
    std::unique_ptr<platform::Host> (*make)();
};

// The first row of the table that the options want; null when none is.
const HostRow* chooseHost(const platform::Options& options, std::span<const HostRow> table);

// The game, run to its end on the host the options choose; the program's exit status.
int run(platform::Options options, std::span<const HostRow> table,
        std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now());

// A program's whole start from its command line: the options read (a usage error, exit 2), --help
// and --version answered, the data folder found (exit 1 when there is none), then run().
int main(int argc, char** argv, std::span<const HostRow> table);

}  // namespace launch
