#pragma once
// Seeds in parallel: `cafe sim --report` runs each seed in a process of its own (this same
// program, started with posix_spawn), as many at once as the job count allows, and draws one
// progress bar over them all from the game time each child reports on a pipe of its own. A
// child's output is kept whole for the caller; a child that fails is reported with its seed.
#include <cstdint>
#include <string>
#include <vector>

namespace cafe::app {

struct SeedProcess {
    std::uint64_t seed = 0;
    int exitCode = -1;         // -1: did not end normally (a signal), or never started
    int signal = 0;            // the signal that ended it, if one did
    std::string out;           // standard output
    std::string err;           // standard error
    std::string startProblem;  // why it could not be started ("" when it was)
    bool stopped = false;      // stopped, or never started, because another seed failed
    bool ok() const { return startProblem.empty() && signal == 0 && exitCode == 0; }
    // "seed 3 failed (exit 1): content error: ..."
    std::string Failure() const;
};

struct SeedRunPlan {
    std::string program;            // the executable; empty: this very program
    std::vector<std::string> args;  // after the program's name; each child adds --seed S
    std::vector<std::uint64_t> seeds;
    int jobs = 1;            // children at once
    double secondsEach = 0;  // game seconds each child runs (for the bar)
    bool showProgress = false;
};

// The file descriptor on which a child writes its progress: one line of unscaled game seconds
// every few frames.
constexpr int kProgressFd = 3;

// Runs every seed; the results in the order of plan.seeds. Once one fails, no more are
// started and the ones still running are stopped (each by its own process id).
std::vector<SeedProcess> RunSeedProcesses(const SeedRunPlan& plan);

// The job count when --jobs is not given: the cores this process may use, at least 1.
int DefaultJobs();

}  // namespace cafe::app
