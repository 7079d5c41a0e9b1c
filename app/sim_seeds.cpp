/*
 * Runs each seed in a child process of its own, at most `jobs` at once, and collects what the
 * children print and how they end. RunSeedProcesses loops over four steps: start children while
 * there is room, wait for pipe data with poll, drain the pipes, and reap the children whose pipes
 * have all closed. Results are kept by the seed's place in the plan, so their order does not
 * depend on which child ends first. The first failure stops further starts and ends the children
 * still running, but the loop goes on until those are reaped too.
 */
#include "app/sim_seeds.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/progress_bar.hpp"

// POSIX leaves this declaration to the program. It is passed on so that the children get this
// process's environment.
extern char** environ;

namespace cafe::app {

namespace {

using Clock = std::chrono::steady_clock;

// A pipe's read end and what came through it.
struct Stream {
    int fd = -1;
    std::string text;
};

// Counts as open while any of its three pipes is. That is what the main loop goes by: a child is
// reaped once all of them have reached their end.
struct Child {
    std::size_t index = 0;  // in the plan's seeds
    pid_t pid = -1;
    Stream out, err, progress;
    double reported = 0;  // the last game second it reported
    bool open() const { return out.fd >= 0 || err.fd >= 0 || progress.fd >= 0; }
};

// Setting -1 makes a second call harmless and takes the stream out of the next poll.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Reads what is there; closes the stream at its end.
void Drain(Stream& s) {
    // Reads until the pipe is empty for now (EAGAIN) or at its end (0). This needs the O_NONBLOCK
    // that Start sets; otherwise the last read would block the loop for all children.
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(s.fd, buffer, sizeof buffer);
        if (n > 0) {
            s.text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        CloseFd(s.fd);
        return;
    }
}

// The last whole line of progress: the child's game seconds so far.
void ReadProgress(Child& c) {
    // A read can end in the middle of a line, so the rest after the last newline is kept for next
    // time. From "12\n15\n1" the value 15 is taken and "1" stays.
    std::string& text = c.progress.text;
    const std::size_t end = text.rfind('\n');
    if (end == std::string::npos) return;
    const std::string lines = text.substr(0, end);
    text.erase(0, end + 1);
    const std::size_t nl = lines.rfind('\n');
    const std::string line = nl == std::string::npos ? lines : lines.substr(nl + 1);
    char* stop = nullptr;
    const double v = std::strtod(line.c_str(), &stop);
    // strtod leaves `stop` at the start when there is no number. The max keeps the progress from
    // going back.
    if (stop != line.c_str()) c.reported = std::max(c.reported, v);
}

// Starts one child with its three pipes: standard output, standard error and the progress fd.
std::string Start(const SeedRunPlan& plan, std::size_t index, Child& c) {
    // Starts at -1 so that, when a later pipe fails, the clean-up closes just the ends that were
    // made.
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    for (auto& p : pipes)
        if (pipe2(p, O_CLOEXEC) != 0) {
            std::string problem = fmt::format("cannot make a pipe: {}", std::strerror(errno));
            for (auto& q : pipes) {
                CloseFd(q[0]);
                CloseFd(q[1]);
            }
            return problem;
        }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies; the originals close with the exec.
    posix_spawn_file_actions_adddup2(&actions, pipes[0][1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[1][1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[2][1], kProgressFd);

    const std::string program = plan.program.empty() ? "/proc/self/exe" : plan.program;
    std::vector<std::string> args = {"cafe"};
    args.insert(args.end(), plan.args.begin(), plan.args.end());
    args.emplace_back("--seed");
    args.push_back(std::to_string(plan.seeds[index]));
    // These pointers lead into the strings of `args`, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends: while it held one, the pipe would never report its
    // end and the child would never be reaped.
    for (auto& p : pipes) CloseFd(p[1]);
    // posix_spawn returns its error instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        for (auto& p : pipes) CloseFd(p[0]);
        return fmt::format("cannot start {}: {}", program, std::strerror(rc));
    }
    c.index = index;
    c.pid = pid;
    c.out.fd = pipes[0][0];
    c.err.fd = pipes[1][0];
    c.progress.fd = pipes[2][0];
    for (int fd : {c.out.fd, c.err.fd, c.progress.fd})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return {};
}

// Called once the child's pipes have closed, so its text is complete. waitpid still blocks if the
// child has yet to exit, and is repeated when a signal interrupts it.
void Reap(Child& c, SeedProcess& result) {
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = std::move(c.out.text);
    result.err = std::move(c.err.text);
}

}  // namespace

// A start problem comes first, as there was no process then to have a signal or an exit code.
std::string SeedProcess::Failure() const {
    std::string why;
    if (!startProblem.empty())
        why = startProblem;
    else if (signal != 0)
        why = fmt::format("stopped by signal {} ({})", signal, strsignal(signal));
    else
        why = fmt::format("exit {}", exitCode);
    std::string said = err;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    // The end of what it said is the reason; a progress bar's redraws are not.
    const std::size_t cut = said.find_last_of("\r\n", said.size() > 2000 ? said.size() - 2000 : 0);
    // Long output is cut at a line start. With 5000 characters and a line break at 2950, the text
    // from 2951 on is kept. If no break is found, all of it stays.
    if (said.size() > 2000 && cut != std::string::npos) said = said.substr(cut + 1);
    return said.empty() ? fmt::format("seed {} failed ({})", seed, why)
                        : fmt::format("seed {} failed ({}): {}", seed, why, said);
}

// The smaller of the machine's cores and those this process may run on: 16 cores with 4 allowed
// gives 4. hardware_concurrency may return 0 for unknown, in which case the allowed count is used
// alone.
int DefaultJobs() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) cores = cores > 0 ? std::min(cores, count) : count;
    }
    return std::max(cores, 1);
}

std::vector<SeedProcess> RunSeedProcesses(const SeedRunPlan& plan) {
    std::vector<SeedProcess> results(plan.seeds.size());
    for (std::size_t i = 0; i < plan.seeds.size(); ++i) results[i].seed = plan.seeds[i];
    // At least one, or no child would ever be started.
    const std::size_t jobs = static_cast<std::size_t>(std::max(1, plan.jobs));
    ProgressBar bar(plan.showProgress);
    const double total = plan.secondsEach * static_cast<double>(plan.seeds.size());
    const auto start = Clock::now();
    std::vector<Child> running;
    std::size_t next = 0, finished = 0;
    double doneSeconds = 0;  // of the children that have ended
    bool failed = false, stopping = false;

    while (next < plan.seeds.size() || !running.empty()) {
        while (!failed && next < plan.seeds.size() && running.size() < jobs) {
            Child c;
            results[next].startProblem = Start(plan, next, c);
            if (!results[next].startProblem.empty()) {
                failed = true;
                // Steps past the seed that failed to start, so that the loop below does not mark
                // it as stopped as well.
                ++next;
                break;
            }
            running.push_back(std::move(c));
            ++next;
        }
        // `stopping` makes this happen once, though `failed` stays set for the remaining rounds.
        if (failed && !stopping) {
            stopping = true;
            // No more are started; those still running are stopped, each by its id.
            for (Child& c : running) {
                kill(c.pid, SIGTERM);
                results[c.index].stopped = true;
            }
            for (; next < plan.seeds.size(); ++next) results[next].stopped = true;
        }
        if (running.empty()) break;

        std::vector<pollfd> fds;
        for (Child& c : running)
            for (Stream* s : {&c.out, &c.err, &c.progress})
                if (s->fd >= 0) fds.push_back({s->fd, POLLIN, 0});
        // Wakes after 200 ms even without data, so the progress bar keeps moving.
        if (poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
        // Draining all three pipes also keeps the children going: one that fills a pipe nobody
        // reads would hang in its write.
        for (Child& c : running) {
            for (Stream* s : {&c.out, &c.err, &c.progress})
                if (s->fd >= 0) Drain(*s);
            ReadProgress(c);
        }
        for (auto it = running.begin(); it != running.end();) {
            if (it->open()) {
                ++it;
                continue;
            }
            SeedProcess& result = results[it->index];
            Reap(*it, result);
            ++finished;
            doneSeconds += plan.secondsEach;
            // A child ended by the SIGTERM above is marked `stopped`, so its bad exit is not taken
            // for a new failure.
            if (!result.ok() && !result.stopped) failed = true;
            it = running.erase(it);
        }
        double done = doneSeconds;
        // A finished child counts in full and a running one up to its share: at 180 s each, one
        // done and one at 90 give 270.
        for (const Child& c : running) done += std::min(c.reported, plan.secondsEach);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        bar.Show(
            done, total, wall > 0 ? done / wall : 0,
            fmt::format("{}/{} seeds, {} running", finished, plan.seeds.size(), running.size()));
    }
    bar.Clear();
    return results;
}

}  // namespace cafe::app
