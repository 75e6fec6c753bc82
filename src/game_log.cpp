// SPDX-License-Identifier: GPL-3.0-or-later
#include "game_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Whether the file may end in the middle of a line: its last byte is not a
// newline, or it cannot be read (a log the player may write but not read).
// A record then starts on a line of its own, at the cost of an empty line
// where the file did end whole.  An empty file does not.
bool may_end_mid_line(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
    char last = '\n';
    return pread(fd, &last, 1, st.st_size - 1) != 1 || last != '\n';
}

}  // namespace

game_log::~game_log() {
    std::lock_guard<std::mutex> hold(mutex_);
    close_locked();
}

void game_log::open(const char* path) {
    std::lock_guard<std::mutex> hold(mutex_);
    close_locked();
    path_ = path;
    level_open_ = false;
    // Appended to: earlier games' records stay.  Read too, for its last
    // byte, where the player may read it.
    fd_ = ::open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        report_once_locked("cannot open", errno);
        return;
    }
    ends_mid_line_ = may_end_mid_line(fd_);
}

void game_log::level_begun(int level) {
    std::lock_guard<std::mutex> hold(mutex_);
    write_line_locked("Level " + std::to_string(level));
    level_open_ = true;
}

void game_log::level_points(int points) {
    std::lock_guard<std::mutex> hold(mutex_);
    write_line_locked("Points at end: " + std::to_string(points));
    level_open_ = false;
}

void game_log::line(const std::string& text) {
    std::lock_guard<std::mutex> hold(mutex_);
    write_line_locked(text);
}

void game_log::end_of_game() {
    std::lock_guard<std::mutex> hold(mutex_);
    write_line_locked("End of game!");
    write_line_locked("");
    close_locked();
}

void game_log::close_record(int points) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (fd_ < 0) return;  // no game, or no log
    if (level_open_) write_line_locked("Points at end: " + std::to_string(points));
    level_open_ = false;
    write_line_locked("End of game!");
    write_line_locked("");
    close_locked();
}

void game_log::write_line_locked(const std::string& text) {
    if (fd_ < 0) return;
    // A line cut short by a full disk is ended first, so that no line is
    // ever glued to it.
    write_locked((ends_mid_line_ ? "\n" : "") + text + "\n");
}

// The whole of `bytes`, in as many writes as it takes.  What was written
// before a failure stays written, and the next line starts a line of its own.
void game_log::write_locked(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            report_once_locked("cannot write", wrote < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<std::size_t>(wrote);
        ends_mid_line_ = bytes[done - 1] != '\n';
    }
}

void game_log::report_once_locked(const char* what, int error) {
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "quarvelin: %s %s: %s (the game goes on)\n", what, path_.c_str(),
                 std::strerror(error));
}

void game_log::close_locked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
