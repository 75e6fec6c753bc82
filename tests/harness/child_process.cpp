// SPDX-License-Identifier: GPL-3.0-or-later
// fork/exec of argument arrays, process groups, and waiting with a deadline.
#include "harness/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Starts programs by fork and exec from an argument array, puts each in a process group of its own
// and collects how it ended. The constructor prepares the argument and environment arrays before
// the fork; the child reports a failed start over a pipe, which a successful exec closes. From
// then on poll asks waitpid and keeps the answer in ending_, so a reaped pid is not waited for
// again, and wait_for and stop build on that. run_to_completion and run_as_root wrap the whole
// cycle for short commands and throw unless the exit code is 0.
extern char** environ;

namespace harness {

namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

// Everything the child needs is built before fork, so that the child only
// makes system calls.
struct ExecPlan {
    std::vector<std::string> argv_storage;
    std::vector<std::string> env_storage;
    // These point into the strings of the two storage vectors, so the storage must be complete
    // before the first pointer is taken and must live until exec.
    std::vector<char*> argv;
    std::vector<char*> envp;
};

bool overridden(const std::string& entry, const SpawnOptions& options) {
    // The comparison takes in the "=", so an option named HOME replaces "HOME=/root" but leaves
    // "HOMEPAGE=x" alone.
    for (const auto& [key, value] : options.env)
        if (entry.compare(0, key.size() + 1, key + "=") == 0) return true;
    return false;
}

ExecPlan make_plan(const std::vector<std::string>& argv, const SpawnOptions& options) {
    ExecPlan plan;
    plan.argv_storage = argv;
    for (char** e = environ; *e; ++e)
        if (!overridden(*e, options)) plan.env_storage.emplace_back(*e);
    for (const auto& [key, value] : options.env) plan.env_storage.push_back(key + "=" + value);
    for (auto& s : plan.argv_storage) plan.argv.push_back(s.data());
    plan.argv.push_back(nullptr);
    for (auto& s : plan.env_storage) plan.envp.push_back(s.data());
    plan.envp.push_back(nullptr);
    return plan;
}

void redirect(int target_fd, const std::string& path) {
    const int fd = path.empty() ? open("/dev/null", O_WRONLY)
                                : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // When the target descriptor was closed, open may hand out that very number; closing it then
    // would lose the redirection.
    if (fd >= 0 && fd != target_fd) {
        dup2(fd, target_fd);
        close(fd);
    }
}

// Runs in the child after fork.  On failure it reports errno through
// `report_fd` (closed on exec, so the parent reads nothing on success).
[[noreturn]] void become_child(const ExecPlan& plan, const SpawnOptions& options, int report_fd,
                               pid_t parent) {
    setpgid(0, 0);
    // A test killed by its timeout must not leave an X server or a game behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers a parent that dies after prctl. One that died earlier is noticed
    // here, because the child then has a new parent.
    if (getppid() != parent) _exit(127);
    // This comes before the redirections, so a relative output path is taken from working_dir.
    if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) {
        const int error = errno;
        (void)!write(report_fd, &error, sizeof error);
        _exit(127);
    }
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0 && null_in != 0) {
        dup2(null_in, 0);
        close(null_in);
    }
    redirect(1, options.stdout_path);
    redirect(2, options.stderr_path);
    if (options.inherited_fd >= 0) {
        // Descriptor flags belong to one process, so clearing the flag here leaves the parent's
        // copy as it was.
        const int flags = fcntl(options.inherited_fd, F_GETFD);
        fcntl(options.inherited_fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    execvpe(plan.argv[0], plan.argv.data(), plan.envp.data());
    const int error = errno;
    (void)!write(report_fd, &error, sizeof error);
    // _exit, unlike exit, runs no exit handlers and flushes no stdio buffers, both of which the
    // fork copied from the test process.
    _exit(127);
}

// A file of our own for a command's output, removed with this.
class ScratchFile {
public:
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvelin-output-XXXXXX";
        // mkstemp writes the chosen name over the X's in path_. The descriptor is not needed,
        // since the file is opened again by name.
        const int fd = mkstemp(path_.data());
        if (fd < 0) throw std::runtime_error("mkstemp " + path_ + ": " + strerror(errno));
        close(fd);
    }
    ~ScratchFile() { unlink(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    std::string content() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string path_;
};

Ending ending_of(int status) {
    Ending e;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.code = WEXITSTATUS(status);
    } else {
        e.signal = WTERMSIG(status);
    }
    return e;
}

}  // namespace

std::string Ending::describe() const {
    if (exited) return "exit code " + std::to_string(code);
    return std::string("signal ") + strsignal(signal);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options)
    : name_(argv.empty() ? "" : argv[0]) {
    if (argv.empty()) throw std::invalid_argument("nothing to run");
    const ExecPlan plan = make_plan(argv, options);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(strerror(errno)));
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        close(report[0]);
        close(report[1]);
        throw std::runtime_error("fork: " + std::string(strerror(errno)));
    }
    if (pid_ == 0) {
        close(report[0]);
        become_child(plan, options, report[1], parent);
    }
    // Set here too, so that the group exists before the parent signals it.
    setpgid(pid_, pid_);
    // While the parent holds this end open, the pipe has no end of file, and the read below would
    // wait forever after a successful start.
    close(report[1]);
    int child_errno = 0;
    ssize_t got;
    do {
        // Blocks until the child either execs, which gives 0 bytes, or writes its errno.
        got = read(report[0], &child_errno, sizeof child_errno);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
        // A constructor that throws gets no destructor call, so the failed child is reaped here.
        wait_for(kPatience);
        throw std::runtime_error("cannot run " + name_ + ": " + strerror(child_errno));
    }
}

ChildProcess::~ChildProcess() {
    if (!poll()) stop(SIGKILL);
}

std::optional<Ending> ChildProcess::poll() {
    if (ending_) return ending_;
    int status = 0;
    // waitpid returns 0 while the child runs, which leaves ending_ empty.
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) ending_ = ending_of(status);
    return ending_;
}

std::optional<Ending> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Polling comes before the deadline test, so even a timeout of zero looks once.
    while (!poll()) {
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
    return ending_;
}

Ending ChildProcess::stop(int signal) {
    if (auto e = poll()) return *e;
    // A negative pid addresses the whole group, which reaches what a wrapper has started as well.
    kill(-pid_, signal);
    if (auto e = wait_for(std::chrono::seconds(5))) return *e;
    kill(-pid_, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught or ignored, so this wait needs no deadline.
    waitpid(pid_, &status, 0);
    ending_ = ending_of(status);
    return *ending_;
}

void ChildProcess::signal(int number) const { kill(pid_, number); }

void run_to_completion(const std::vector<std::string>& argv, const SpawnOptions& options) {
    ChildProcess child(argv, options);
    const auto ending = child.wait_for(kPatience);
    if (!ending) {
        child.stop(SIGKILL);
        throw std::runtime_error(argv[0] + " did not finish in time");
    }
    if (!ending->exited || ending->code != 0)
        throw std::runtime_error(argv[0] + " failed: " + ending->describe());
}

std::string run_as_root(const std::vector<std::string>& argv) {
    std::vector<std::string> command = argv;
    if (geteuid() != 0) command.insert(command.begin(), {"sudo", "-n", "--"});
    // Declared outside the try block, so that the error output can still be read in the handler.
    const ScratchFile out, err;
    SpawnOptions options;
    options.stdout_path = out.path();
    options.stderr_path = err.path();
    try {
        run_to_completion(command, options);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string(error.what()) + " running " + argv[0] + " as root: " + err.content());
    }
    return out.content();
}

}  // namespace harness
