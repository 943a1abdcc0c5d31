#pragma once
// Runs the built game binary with arguments and captures what it prints.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct ProgramRun {
    int exitCode;
    std::string out;
};

/// Runs `command` in the shell; standard error is folded into `out`.
inline ProgramRun Shell(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ProgramRun run{-1, {}};
    if (!pipe)
        return run;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), buf.size(), pipe))
        run.out += buf.data();
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

/// The built game; `args` go to the shell as written.
inline ProgramRun RingBrawl(const std::string& args) {
    return Shell(std::string(RB_BINARY_DIR) + "/ringbrawl " + args);
}

}  // namespace testing_support
