// SPDX-License-Identifier: GPL-3.0-or-later
// A private Xvfb for one test: tests run side by side without sharing a
// display, and never depend on the desktop of whoever runs them.
#ifndef QUARVELIN_HARNESS_X_SERVER_H
#define QUARVELIN_HARNESS_X_SERVER_H

#include "harness/child_process.h"
#include "harness/x_client.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// The screen a test's X server has.
struct Screen {
    Screen(int w = 1024, int h = 768, int bits = 24, std::vector<std::string> more = {})
        : width(w), height(h), depth(bits), more_arguments(std::move(more)) {}

    int width;
    int height;
    int depth;
    // More of Xvfb's arguments, e.g. {"-extension", "MIT-SHM"} to take one away.
    std::vector<std::string> more_arguments;
    // The screen cut into these monitors (RandR), as a desktop of several
    // monitors is; none: the screen is one monitor.
    std::vector<ScreenArea> monitors;
};

class XServer {
public:
    // Starts Xvfb with `screen` and waits until it serves.
    explicit XServer(const Screen& screen = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display_name() const { return display_name_; }
    // The Xvfb process, whose processor time is what its clients cost it.
    pid_t pid() const { return process_->pid(); }

    // Ends the server with `signal` (SIGTERM: the server shuts down as at
    // logout; SIGKILL: it dies) and waits until it has.
    void shut_down(int signal);

private:
    void forget_the_display_of(pid_t server) const;

    std::unique_ptr<ChildProcess> process_;
    std::string display_name_;
    // Keeps the screen's monitors: the server forgets them when it goes.
    std::unique_ptr<XClient> monitor_keeper_;
};

// A window manager (Debian's openbox) on a test's X server, as on a
// desktop: it frames windows and makes them fullscreen when they ask.
class WindowManager {
public:
    static std::vector<std::string> openbox() { return {"openbox", "--sm-disable"}; }

    // Starts it (openbox unless another command is given) and waits until
    // it manages the screen.
    explicit WindowManager(const XServer& x, const std::vector<std::string>& command = openbox());
    ~WindowManager();
    // Ends it with `signal` (SIGTERM: it lets go of its windows; SIGKILL:
    // the server takes them back) and waits until it has.
    void end(int signal);
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace harness

#endif
