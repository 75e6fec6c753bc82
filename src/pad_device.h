// SPDX-License-Identifier: GPL-3.0-or-later
// A gamepad's device: the kernel's joystick interface (/dev/input/js*),
// opened without blocking and read when poll says it has something, and a
// watch on its folder that notices a pad plugged in.  No thread of its own:
// whoever sleeps polls the descriptors (see gamepad.cpp).
#ifndef QUARVELIN_PAD_DEVICE_H
#define QUARVELIN_PAD_DEVICE_H

#include "pad_input.h"

#include <string>
#include <vector>

namespace pad {

class device {
public:
    device() = default;
    ~device() { close(); }
    device(const device&) = delete;
    device& operator=(const device&) = delete;

    // Opens `path` when it is a joystick device that answers the kernel's
    // joystick questions; false otherwise.
    bool open(const std::string& path);
    void close();
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }
    const layout& what() const { return layout_; }

    // What the device has sent since the last read, in order.  False when
    // it is gone (pulled out): it is closed then.
    bool read_records(std::vector<record>& out);

private:
    int fd_ = -1;
    std::string path_, name_;
    layout layout_;
};

// Notices files coming or changing in a folder (inotify).  A folder that
// cannot be watched (there is none) leaves the caller to look again on a
// timer.
class plug_watch {
public:
    plug_watch() = default;
    ~plug_watch() { stop(); }
    plug_watch(const plug_watch&) = delete;
    plug_watch& operator=(const plug_watch&) = delete;

    bool watch(const std::string& folder);
    void stop();
    int fd() const { return fd_; }
    // Reads what was noticed: true when a file whose name starts with
    // `prefix` came or had its permissions changed (udev gives a new
    // device its owner a moment after it appears).
    bool noticed(const std::string& prefix);

private:
    int fd_ = -1;
};

}  // namespace pad

#endif
