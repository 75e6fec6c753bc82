// SPDX-License-Identifier: GPL-3.0-or-later
// Starting Xvfb on a display it picks itself, and stopping it.
#include "harness/x_server.h"

#include "harness/x_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace harness {

namespace {

// Xvfb writes the display number it picked, then a newline, to the
// descriptor given with -displayfd once it accepts connections.
std::string read_display_number(int fd, ChildProcess& xvfb) {
    std::string text;
    const auto deadline = Clock::now() + kPatience;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) throw std::runtime_error("Xvfb did not report its display in time");
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char chunk[32];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            const auto ending = xvfb.wait_for(std::chrono::seconds(5));
            throw std::runtime_error("Xvfb ended before reporting a display" +
                                     (ending ? " (" + ending->describe() + ")" : std::string()));
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    text.erase(text.find('\n'));
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("Xvfb reported a strange display: " + text);
    return text;
}

}  // namespace

XServer::XServer(const Screen& screen) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(strerror(errno)));
    SpawnOptions options;
    options.inherited_fd = fds[1];
    try {
        std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                      std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x" +
                                          std::to_string(screen.depth),
                                      "-nolisten", "tcp"};
        argv.insert(argv.end(), screen.more_arguments.begin(), screen.more_arguments.end());
        process_ = std::make_unique<ChildProcess>(argv, options);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    try {
        display_name_ = ":" + read_display_number(fds[0], *process_);
    } catch (...) {
        close(fds[0]);
        throw;
    }
    close(fds[0]);
    if (!screen.monitors.empty()) {
        monitor_keeper_ = std::make_unique<XClient>(display_name_);
        monitor_keeper_->cut_into_monitors(screen.monitors);
    }
}

XServer::~XServer() {
    monitor_keeper_.reset();
    process_->stop(SIGTERM);
}

void XServer::shut_down(int signal) {
    monitor_keeper_.reset();
    const pid_t server = process_->pid();
    process_->stop(signal);
    forget_the_display_of(server);
}

// A server killed outright leaves its lock file and its socket behind.  Two
// servers started later side by side may both take such a stale lock for
// theirs, and then one of them cannot be reached: so they go as the server
// would have removed them, while the lock still names the dead server.
void XServer::forget_the_display_of(pid_t server) const {
    const std::string number = display_name_.substr(1);
    const std::string lock = "/tmp/.X" + number + "-lock";
    std::ifstream in(lock);
    long owner = 0;
    if (!(in >> owner) || owner != server) return;
    std::remove(("/tmp/.X11-unix/X" + number).c_str());
    std::remove(lock.c_str());
}

WindowManager::WindowManager(const XServer& x, const std::vector<std::string>& command) {
    SpawnOptions options;
    options.env = {{"DISPLAY", x.display_name()}};
    process_ = std::make_unique<ChildProcess>(command, options);
    const XClient client(x.display_name());
    const auto deadline = Clock::now() + kPatience;
    while (!client.has_window_manager()) {
        if (auto ending = process_->poll())
            throw std::runtime_error(command[0] + " ended (" + ending->describe() + ") before managing the screen");
        if (Clock::now() >= deadline) throw std::runtime_error(command[0] + " did not manage the screen in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WindowManager::~WindowManager() {
    if (process_) process_->stop(SIGTERM);
}

void WindowManager::end(int signal) {
    process_->stop(signal);
    process_.reset();
}

}  // namespace harness
