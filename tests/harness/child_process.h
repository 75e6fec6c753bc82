// SPDX-License-Identifier: GPL-3.0-or-later
// Programs the tests start: the X server, the game, xdotool.  Started with
// fork/exec from argument arrays (never through a shell), each in its own
// process group so that a wrapper such as faketime and everything it starts
// can be stopped together.
#ifndef QUARVELIN_HARNESS_CHILD_PROCESS_H
#define QUARVELIN_HARNESS_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

using Clock = std::chrono::steady_clock;

// How long the harness waits for anything the game or X does.  The machines
// that run the tests are slow and run two tests at once, so this is generous;
// a wait that runs out is a failure, never a skip.
constexpr std::chrono::seconds kPatience{30};

struct SpawnOptions {
    std::string working_dir;                                   // empty: keep the current one
    std::vector<std::pair<std::string, std::string>> env;      // set on top of ours
    std::string stdout_path;                                   // empty: /dev/null
    std::string stderr_path;                                   // empty: /dev/null
    int inherited_fd = -1;                                     // a descriptor the child keeps
};

// How a child ended, as waitpid reports it.
struct Ending {
    bool exited = false;  // false: killed by `signal`
    int code = 0;
    int signal = 0;
    std::string describe() const;
};

class ChildProcess {
public:
    // Starts argv[0] (looked up in PATH).  Throws std::runtime_error when the
    // program cannot be run at all.
    ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options);
    // Stops the whole process group if it is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& name() const { return name_; }

    // The ending once the child has ended, without waiting.
    std::optional<Ending> poll();
    // Waits up to `timeout` for the child to end.
    std::optional<Ending> wait_for(std::chrono::milliseconds timeout);
    // Sends `signal` to the process group, then waits for the end; SIGKILL
    // follows when the child ignores it.
    Ending stop(int signal);
    // Sends `signal` to the child alone, as `kill` does, without waiting.
    void signal(int number) const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::optional<Ending> ending_;
};

// Runs a short helper program to its end and throws unless it exits with 0.
void run_to_completion(const std::vector<std::string>& argv, const SpawnOptions& options);

// Runs a short command with root's power, as run_to_completion does, and
// returns its standard output: the command itself when the tests run as
// root, else through `sudo -n`, so that a user with sudo runs every test
// as root does (sudo must not ask for a password: nobody is there to type
// it).  Throws with the command's error output unless it exits with 0.
std::string run_as_root(const std::vector<std::string>& argv);

}  // namespace harness

#endif
