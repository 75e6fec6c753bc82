// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the game with LD_PRELOAD by the gamepad tests: a pad on a
// machine without one.  Every path that names /dev/input or a file in it is
// looked up in QUARVELIN_PAD_DIR instead, where a test keeps a FIFO of
// js_event records (fifo_pad.h), and the joystick ioctls on a file opened
// there are answered as the kernel's joystick driver answers them for the
// pad QUARVELIN_PAD_KIND names: xbox, snes or dpad_buttons.  Everything
// else goes to the C library.

// The C library's checked versions of open would stand in the way of this
// file's own.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// glibc's declaration, given here so that <sys/ioctl.h> is not needed.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace {

struct Layout {
    const char* name;
    std::vector<std::uint8_t> axes;     // the axes' codes, ABS_*
    std::vector<std::uint16_t> buttons;  // the buttons' codes, BTN_*
};

const Layout kXbox{"Fake Xbox pad",
                   {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
                   {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL,
                    BTN_THUMBR}};
const Layout kSnes{"Fake SNES pad",
                   {ABS_X, ABS_Y},
                   {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_TOP2, BTN_PINKIE, BTN_BASE, BTN_BASE2}};
const Layout kDpadButtons{"Fake pad with d-pad buttons",
                          {ABS_X, ABS_Y},
                          {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_DPAD_UP,
                           BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT}};

const Layout& layout() {
    const char* kind = std::getenv("QUARVELIN_PAD_KIND");
    if (kind && std::strcmp(kind, "snes") == 0) return kSnes;
    if (kind && std::strcmp(kind, "dpad_buttons") == 0) return kDpadButtons;
    return kXbox;
}

// The files opened through the mapping, by descriptor.
constexpr int kTrackedFds = 4096;
std::atomic<bool> pad_fds[kTrackedFds];

void remember(int fd) {
    if (fd >= 0 && fd < kTrackedFds) pad_fds[fd].store(true);
}
void forget(int fd) {
    if (fd >= 0 && fd < kTrackedFds) pad_fds[fd].store(false);
}
bool is_pad(int fd) { return fd >= 0 && fd < kTrackedFds && pad_fds[fd].load(); }

// The path in the test's folder when `path` is /dev/input or lies in it.
bool mapped(const char* path, std::string& into) {
    static const char kInput[] = "/dev/input";
    const char* dir = std::getenv("QUARVELIN_PAD_DIR");
    if (!dir || !path || std::strncmp(path, kInput, sizeof kInput - 1) != 0) return false;
    const char* rest = path + sizeof kInput - 1;
    if (*rest != '\0' && *rest != '/') return false;
    into = std::string(dir) + rest;
    return true;
}

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The mode argument exists only when the flags create a file.
mode_t mode_of(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

int open_with(OpenFn function, const char* path, int flags, mode_t mode) {
    std::string other;
    if (!mapped(path, other)) return function(path, flags, mode);
    const int fd = function(other.c_str(), flags, mode);
    remember(fd);
    return fd;
}

int openat_with(OpenAtFn function, int dirfd, const char* path, int flags, mode_t mode) {
    std::string other;
    if (!path || path[0] != '/' || !mapped(path, other)) return function(dirfd, path, flags, mode);
    const int fd = function(dirfd, other.c_str(), flags, mode);
    remember(fd);
    return fd;
}

// What the driver answers for `request`, or -1 with ENOTTY.
int answer(unsigned long request, void* argument) {
    const Layout& pad = layout();
    const unsigned long sizeless = request & ~(static_cast<unsigned long>(_IOC_SIZEMASK) << _IOC_SIZESHIFT);
    const std::size_t size = _IOC_SIZE(request);
    if (request == JSIOCGVERSION) {
        const std::uint32_t version = 0x020100;
        std::memcpy(argument, &version, sizeof version);
        return 0;
    }
    if (request == JSIOCGAXES || request == JSIOCGBUTTONS) {
        const auto count = static_cast<std::uint8_t>(request == JSIOCGAXES ? pad.axes.size() : pad.buttons.size());
        std::memcpy(argument, &count, sizeof count);
        return 0;
    }
    if (sizeless == JSIOCGNAME(0)) {
        const std::size_t length = std::min(size, std::strlen(pad.name) + 1);
        std::memcpy(argument, pad.name, length);
        return static_cast<int>(length);
    }
    if (sizeless == (JSIOCGAXMAP & ~(static_cast<unsigned long>(_IOC_SIZEMASK) << _IOC_SIZESHIFT))) {
        std::uint8_t map[ABS_CNT] = {};
        std::copy(pad.axes.begin(), pad.axes.end(), map);
        const std::size_t length = std::min(size, sizeof map);
        std::memcpy(argument, map, length);
        return static_cast<int>(length);
    }
    if (sizeless == (JSIOCGBTNMAP & ~(static_cast<unsigned long>(_IOC_SIZEMASK) << _IOC_SIZESHIFT))) {
        std::uint16_t map[KEY_MAX - BTN_MISC + 1] = {};
        std::copy(pad.buttons.begin(), pad.buttons.end(), map);
        const std::size_t length = std::min(size, sizeof map);
        std::memcpy(argument, map, length);
        return static_cast<int>(length);
    }
    errno = ENOTTY;
    return -1;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    static const OpenFn next = real<OpenFn>("open");
    return open_with(next, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    static const OpenFn next = real<OpenFn>("open64");
    return open_with(next, path, flags, mode);
}

int __open_2(const char* path, int flags) {
    static const OpenFn next = real<OpenFn>("open");
    return open_with(next, path, flags, 0);
}

int __open64_2(const char* path, int flags) {
    static const OpenFn next = real<OpenFn>("open64");
    return open_with(next, path, flags, 0);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    static const OpenAtFn next = real<OpenAtFn>("openat");
    return openat_with(next, dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    static const OpenAtFn next = real<OpenAtFn>("openat64");
    return openat_with(next, dirfd, path, flags, mode);
}

int inotify_add_watch(int fd, const char* path, std::uint32_t mask) noexcept {
    using WatchFn = int (*)(int, const char*, std::uint32_t);
    static const WatchFn next = real<WatchFn>("inotify_add_watch");
    std::string other;
    return next(fd, mapped(path, other) ? other.c_str() : path, mask);
}

int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (is_pad(fd)) return answer(request, argument);
    using IoctlFn = int (*)(int, unsigned long, ...);
    static const IoctlFn next = real<IoctlFn>("ioctl");
    return next(fd, request, argument);
}

int close(int fd) {
    using CloseFn = int (*)(int);
    static const CloseFn next = real<CloseFn>("close");
    forget(fd);
    return next(fd);
}

}  // extern "C"
