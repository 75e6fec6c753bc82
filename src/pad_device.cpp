// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's joystick interface (see pad_device.h).  This file includes
// no Allegro header: <linux/joystick.h> would replace Allegro's key names.
#include "pad_device.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace pad {

namespace {

constexpr int kMostRecordsARead = 64;
// One byte more than ask_name lets the kernel fill, so the last one stays zero.
constexpr std::size_t kLongestName = 128;

// Any result that is not negative counts as an answer; the callers set the variable beforehand, as
// a failed question may leave it unwritten.
template <class T>
bool ask(int fd, unsigned long question, T* answer) {
    return ioctl(fd, question, answer) >= 0;
}

// The counts are asked before the maps because they cut the maps to length. Each question stands
// alone: one left unanswered leaves its part of the layout as it was constructed.
layout ask_layout(int fd) {
    layout l;
    std::uint8_t axes = 0, buttons = 0;
    if (ask(fd, JSIOCGAXES, &axes)) l.axes = axes;
    if (ask(fd, JSIOCGBUTTONS, &buttons)) l.buttons = buttons;
    std::uint8_t axis_map[ABS_CNT] = {};
    // The map has room for ABS_CNT axes whatever the pad has: with 6 axes only the first 6 entries
    // are kept, as the rest name nothing.
    if (ask(fd, JSIOCGAXMAP, axis_map)) l.axis_codes.assign(axis_map, axis_map + std::min<int>(l.axes, ABS_CNT));
    std::uint16_t button_map[KEY_MAX - BTN_MISC + 1] = {};
    const int button_room = static_cast<int>(sizeof button_map / sizeof button_map[0]);
    if (ask(fd, JSIOCGBTNMAP, button_map))
        l.button_codes.assign(button_map, button_map + std::min(l.buttons, button_room));
    return l;
}

std::string ask_name(int fd) {
    char name[kLongestName] = {};
    if (ioctl(fd, JSIOCGNAME(sizeof name - 1), name) < 0) return "";
    return name;
}

}  // namespace

// Closes the device held before, so one object can be opened again and again. A failed open leaves
// path, name and layout from the earlier pad, so is_open() tells whether they are current.
bool device::open(const std::string& path) {
    close();
    // Without O_NONBLOCK the loop in read_records would sleep in read() once the queue is empty,
    // instead of ending on EAGAIN.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint32_t version = 0;
    // Anything else (a file, a pipe, an event device) does not answer.
    if (!ask(fd, JSIOCGVERSION, &version)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    name_ = ask_name(fd);
    layout_ = ask_layout(fd);
    return true;
}

void device::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Reads until the queue is empty and appends to `out` without clearing it. Records that came
// before the pad was lost stay in `out` even when the result is false.
bool device::read_records(std::vector<record>& out) {
    static_assert(sizeof(js_event) == sizeof(record), "records are the kernel's js_event");
    for (;;) {
        record got[kMostRecordsARead];
        const ssize_t n = read(fd_, got, sizeof got);
        if (n > 0) {
            // read() counts bytes: 24 bytes are three records of 8.
            out.insert(out.end(), got, got + n / static_cast<ssize_t>(sizeof(record)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        close();  // the end of the file, or ENODEV: the pad is gone
        return false;
    }
}

bool plug_watch::watch(const std::string& folder) {
    stop();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    if (inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        stop();
        return false;
    }
    return true;
}

void plug_watch::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Empties the queue, so many events may give a single true.
bool plug_watch::noticed(const std::string& prefix) {
    bool seen = false;
    // The events are read in place through a cast, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) stop();  // the folder went away
            return seen;
        }
        // Events vary in length: a 16-byte head, then `len` bytes of name with its padding. A
        // `len` of 16 puts the next event 32 bytes on.
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && std::strncmp(e->name, prefix.c_str(), prefix.size()) == 0) seen = true;
            // The watch itself has ended. It counts as noticed, so that the caller looks again,
            // and the closed descriptor ends the outer loop below.
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF)) seen = true, stop();
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (fd_ < 0) return seen;
    }
}

}  // namespace pad
