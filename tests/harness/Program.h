#pragma once
// The built program, launched as a player or a script would launch it: its exit status, what it
// wrote, and (headless) its trace and final state, read back from a fresh folder.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../harness/TempFolder.h"

namespace testing_support {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline std::vector<std::string> readLines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct LaunchOptions {
    bool headless = true;          // adds --headless and captures the trace and the state
    std::filesystem::path folder;  // where the outputs go; empty: a fresh folder
    std::vector<std::string> unsetEnv;
    std::vector<std::string> setEnv;  // NAME=VALUE
    size_t stackKiB = 0;              // the stack limit it starts with (as `ulimit -s`); 0: ours
};

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::filesystem::path folder;
    std::string out, err;
    std::vector<std::string> trace, state;

    bool has(const std::string& line) const { return indexOf(line) >= 0; }
    long indexOf(const std::string& line, long from = 0) const {
        for (size_t i = size_t(std::max(0L, from)); i < trace.size(); ++i)
            if (trace[i] == line) return long(i);
        return -1;
    }
    // A field of the final state, as written ("name=value"); empty when absent.
    std::string field(const std::string& name) const {
        for (const auto& l : state)
            if (l.rfind(name + "=", 0) == 0) return l.substr(name.size() + 1);
        return {};
    }
};

// Runs the program with args (no shell: every argument reaches it as written) and waits for it.
inline ProgramRun launchProgram(std::vector<std::string> args, LaunchOptions o = {}) {
    namespace fs = std::filesystem;
    ProgramRun r;
    r.folder = o.folder.empty() ? freshFolder("program") : o.folder;
    const fs::path trace = r.folder / "trace.txt", state = r.folder / "state.txt";
    const fs::path out = r.folder / "stdout.txt", err = r.folder / "stderr.txt";
    if (std::find(args.begin(), args.end(), "--drive-c") == args.end())
        args.insert(args.begin(), {"--drive-c", (r.folder / "c").string()});
    if (o.headless)
        args.insert(args.begin(), {"--headless", "--trace", trace.string(), "--state", state.string()});
    args.insert(args.begin(), SPACE4_BINARY);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        for (const auto& name : o.unsetEnv) ::unsetenv(name.c_str());
        for (const auto& pair : o.setEnv) ::putenv(const_cast<char*>(pair.c_str()));
        if (o.stackKiB) {
            const rlimit stack{rlim_t(o.stackKiB) * 1024, rlim_t(o.stackKiB) * 1024};
            ::setrlimit(RLIMIT_STACK, &stack);  // the program's main thread gets it at exec
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int raw = 0;
    if (pid > 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    r.out = slurp(out);
    r.err = slurp(err);
    r.trace = readLines(trace);
    r.state = readLines(state);
    return r;
}

}  // namespace testing_support
