// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: its text, read and written whole (see settings_file.h).
#include "settings_file.h"

#include <allegro.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

namespace settings_file {

// ---------------------------------------------------------------------------
// The text, line by line, as Allegro's config reader splits it.

namespace {

struct text_line {
    std::string content;
    std::string ending;  // "\n", "\r\n", "\r", "\n\r", or "" for a last line cut short
};

std::vector<text_line> lines_of(const std::string& text) {
    std::vector<text_line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::size_t next = end;
        if (next < text.size()) {
            next++;
            // A pair of unequal line-end characters ends one line.
            if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != text[end]) next++;
        }
        lines.push_back({text.substr(at, end - at), text.substr(end, next - end)});
        at = next;
    }
    return lines;
}

std::string joined(const std::vector<text_line>& lines) {
    std::string text;
    for (const text_line& line : lines) text += line.content + line.ending;
    return text;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// The name Allegro reads at the start of a line: a key, a "[section]", or
// nothing for a blank line or a comment.
std::string_view name_in(std::string_view line) {
    std::size_t from = 0;
    while (from < line.size() && is_space(line[from])) from++;
    std::size_t to = from;
    while (to < line.size() && !is_space(line[to]) && line[to] != '=' && line[to] != '#') to++;
    return line.substr(from, to - from);
}

bool is_header(std::string_view name) { return name.size() >= 2 && name.front() == '[' && name.back() == ']'; }

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool opens_section(const text_line& line, const std::string& section) {
    return same_name(name_in(line.content), "[" + section + "]");
}

// The lines of `section`: every line after one of its headers up to the
// next header.  Allegro looks for a key in each of them, in order.
template <class Visit>
void for_each_line_in(const std::vector<text_line>& lines, const std::string& section, Visit visit) {
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); i++) {
        const std::string_view name = name_in(lines[i].content);
        if (is_header(name)) {
            inside = opens_section(lines[i], section);
            continue;
        }
        if (inside) visit(i, name);
    }
}

std::optional<std::size_t> line_of_key(const std::vector<text_line>& lines, const entry& e) {
    std::optional<std::size_t> found;
    for_each_line_in(lines, e.section, [&](std::size_t i, std::string_view name) {
        if (!found && same_name(name, e.key)) found = i;
    });
    return found;
}

// Where a new key of `section` goes: after the last key of the section's
// first stretch (or its header), before the blank lines and comments that
// lead to the next section.
std::optional<std::size_t> end_of_section(const std::vector<text_line>& lines, const std::string& section) {
    std::size_t header = 0;
    while (header < lines.size() && !opens_section(lines[header], section)) header++;
    if (header == lines.size()) return std::nullopt;
    std::size_t end = header + 1;
    for (std::size_t i = header + 1; i < lines.size(); i++) {
        const std::string_view name = name_in(lines[i].content);
        if (is_header(name)) break;
        if (!name.empty()) end = i + 1;
    }
    return end;
}

// New lines end as the file's first line does.
std::string line_ending_of(const std::vector<text_line>& lines) {
    return lines.empty() || lines.front().ending.empty() ? "\n" : lines.front().ending;
}

void insert_line(std::vector<text_line>& lines, std::size_t at, const std::string& content, const std::string& ending) {
    if (at > 0 && lines[at - 1].ending.empty()) lines[at - 1].ending = ending;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), text_line{content, ending});
}

bool is_blank(const text_line& line) { return line.content.find_first_not_of(" \t\f\v") == std::string::npos; }

void set_entry(std::vector<text_line>& lines, const entry& e, const std::string& ending) {
    const std::string content = e.key + " = " + e.value;
    if (const auto at = line_of_key(lines, e)) {
        lines[*at].content = content;
        return;
    }
    if (const auto end = end_of_section(lines, e.section)) {
        insert_line(lines, *end, content, ending);
        return;
    }
    // A new section, a blank line apart from what comes before it.
    if (!lines.empty() && !is_blank(lines.back())) insert_line(lines, lines.size(), "", ending);
    insert_line(lines, lines.size(), "[" + e.section + "]", ending);
    insert_line(lines, lines.size(), content, ending);
}

}  // namespace

std::string with_entries(const std::string& text, const std::vector<entry>& entries) {
    std::vector<text_line> lines = lines_of(text);
    const std::string ending = line_ending_of(lines);
    for (const entry& e : entries) set_entry(lines, e, ending);
    return joined(lines);
}

// ---------------------------------------------------------------------------
// The file.

namespace {

// Links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinks = 40;

std::string reason(int error) {
    char buffer[128];
    return strerror_r(error, buffer, sizeof buffer);  // the GNU version, which returns the text
}

// The last failure told, so that one cause is told once: Ok and the end of
// the game both save, and would both fail the same way.  A save that works
// forgets it.
std::mutex told_lock;
std::string last_told;

void forget_failure_told() {
    const std::lock_guard<std::mutex> hold(told_lock);
    last_told.clear();
}

bool cannot_save(const std::string& path, const std::string& why) {
    const std::string line = "quarvelin: cannot save the settings in " + path + ": " + why + "\n";
    const std::lock_guard<std::mutex> hold(told_lock);
    if (line != last_told) std::fputs(line.c_str(), stderr);
    last_told = line;
    return false;
}

// "dir/" for "dir/file", "" for "file".
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that `path` names at the end of its chain of symbolic links
// (the launcher links allegro.cfg into the player's config folder): it is
// that file that gets replaced, not the link.  Relative targets count from
// the link's folder.  The last target need not exist.
struct final_file {
    std::string path;
    int error = 0;
};

final_file follow_links(std::string path) {
    for (int hop = 0; hop < kMaxLinks; hop++) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) return {path, errno == ENOENT ? 0 : errno};
        if (!S_ISLNK(status.st_mode)) return {path, 0};
        std::string target(PATH_MAX, '\0');
        const ssize_t size = readlink(path.c_str(), target.data(), target.size());
        if (size < 0) return {path, errno};
        if (size == PATH_MAX) return {path, ENAMETOOLONG};
        target.resize(static_cast<std::size_t>(size));
        path = target[0] == '/' ? target : folder_of(path) + target;
    }
    return {path, ELOOP};
}

// The temporary file of the write in progress, which a signal handler may
// remove: its name is kept where the handler can read it without locking.
char temp_path[PATH_MAX + 32];
std::atomic<bool> write_in_progress{false};
// From the first byte written until the folder is synced: a busy disk can
// hold a sync for seconds, which is no hang of the game.
std::atomic<bool> on_its_way_to_disk{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");

int write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return errno;
        if (wrote == 0) return EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// Makes the rename last: the folder's entry is what names the new file.  A
// file system that cannot sync a folder still has the file in place, so a
// failure here is no failure of the save.
void sync_folder_of(const std::string& path) {
    const std::string folder = folder_of(path);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The temporary file's name: beside the target, so that the rename stays
// on one file system, and with the process id, so that two games saving at
// once never share one.
bool name_temp_file(const std::string& target) {
    const int size = std::snprintf(temp_path, sizeof temp_path, "%s.saving-%ld", target.c_str(),
                                   static_cast<long>(getpid()));
    return size > 0 && static_cast<std::size_t>(size) < sizeof temp_path;
}

int open_temp_file() {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = open(temp_path, flags, 0666);
    // Only an earlier process with this id, ended in the middle of a
    // write, can have left that name.
    if (fd < 0 && errno == EEXIST && unlink(temp_path) == 0) fd = open(temp_path, flags, 0666);
    return fd;
}

// Writes `text` to the temporary file, flushed to the disk, with `mode`
// when given, and renames it over `target`; 0 or the errno of the failure,
// after which the temporary file is gone.
int replace_file(const std::string& target, const std::string& text, std::optional<mode_t> mode) {
    if (!name_temp_file(target)) return ENAMETOOLONG;
    on_its_way_to_disk.store(true);
    write_in_progress.store(true);
    const int fd = open_temp_file();
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        error = write_all(fd, text);
        if (!error && mode && fchmod(fd, *mode) != 0) error = errno;
        if (!error && fsync(fd) != 0) error = errno;
        if (close(fd) != 0 && !error) error = errno;
        if (!error && rename(temp_path, target.c_str()) != 0) error = errno;
        if (error) unlink(temp_path);
    }
    write_in_progress.store(false);
    if (!error) sync_folder_of(target);
    on_its_way_to_disk.store(false);
    return error;
}

// What a file that was read must allow before it is replaced: a file the
// player made read-only stays as it is, though its folder would let a new
// file take its place.
int check_writable(const std::string& path) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::optional<mode_t> permissions_of(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_mode & 07777;
}

}  // namespace

contents read(const std::string& path) {
    contents file;
    // Non-blocking, so that a named pipe in the file's place cannot hold
    // the game up.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.found = errno == ENOENT ? contents::state::missing : contents::state::unreadable;
        file.why = reason(errno);
        return file;
    }
    struct stat status;
    if (fstat(fd, &status) != 0)
        file.why = reason(errno);
    else if (S_ISDIR(status.st_mode))
        file.why = reason(EISDIR);
    else if (!S_ISREG(status.st_mode))
        file.why = "it is not a regular file";
    char chunk[4096];
    for (ssize_t got = 1; file.why.empty() && got != 0;) {
        got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno != EINTR) file.why = reason(errno);
        if (got > 0) file.text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    file.found = file.why.empty() ? contents::state::read : contents::state::unreadable;
    if (!file.why.empty()) file.text.clear();
    return file;
}

bool write(const std::string& path, const std::vector<entry>& entries) {
    const final_file target = follow_links(path);
    if (target.error) return cannot_save(target.path, reason(target.error));
    const contents old = read(target.path);
    if (old.found == contents::state::unreadable)
        return cannot_save(target.path, "it cannot be read (" + old.why + "), so it is left as it is");
    const std::string text = with_entries(old.text, entries);
    const bool exists = old.found == contents::state::read;
    if (exists && text == old.text) {
        forget_failure_told();
        return true;
    }
    if (const int error = exists ? check_writable(target.path) : 0) return cannot_save(target.path, reason(error));
    if (const int error = replace_file(target.path, text, exists ? permissions_of(target.path) : std::nullopt))
        return cannot_save(target.path, reason(error));
    forget_failure_told();
    return true;
}

}  // namespace settings_file

// ---------------------------------------------------------------------------
// The game's settings file.

namespace {

// What store_all_settings writes, and where.  One lock keeps the values and
// the writes together: a writer saves the values as they are when its turn
// comes, and a later writer always saves values at least as new.
struct kept_part {
    std::string name;
    kept_as how;
    std::vector<settings_file::entry> entries;
};

struct remembered_settings {
    std::string path;
    bool unreadable_at_start = false;
    std::vector<kept_part> parts;  // in the order first handed over
};

std::mutex settings_lock;
remembered_settings remembered;

bool is_players(const kept_part& part) { return part.how != kept_as::shown; }

// The entries to save: the player's settings first, so that a file made
// new reads them before the state the game shows; none while no player's
// settings are known.
std::vector<settings_file::entry> entries_to_save() {
    std::vector<settings_file::entry> entries;
    for (const bool players : {true, false})
        for (const kept_part& part : remembered.parts)
            if (is_players(part) == players) entries.insert(entries.end(), part.entries.begin(), part.entries.end());
    const bool any_players = std::any_of(remembered.parts.begin(), remembered.parts.end(), is_players);
    return any_players ? entries : std::vector<settings_file::entry>{};
}

}  // namespace

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

void open_settings_file(const char* path) {
    const settings_file::contents file = settings_file::read(path);
    const bool unreadable = file.found == settings_file::contents::state::unreadable;
    if (unreadable)
        std::fprintf(stderr, "quarvelin: cannot read the settings in %s: %s; the game starts with the defaults "
                             "and leaves the file as it is\n",
                     settings_file::follow_links(path).path.c_str(), file.why.c_str());
    set_config_data(file.text.data(), static_cast<int>(file.text.size()));
    const std::lock_guard<std::mutex> hold(settings_lock);
    remembered.path = path;
    remembered.unreadable_at_start = unreadable;
    // The player's values of a file read before, if any, are not this one's.
    auto& parts = remembered.parts;
    parts.erase(std::remove_if(parts.begin(), parts.end(), is_players), parts.end());
}

void keep_settings(const std::string& part, std::vector<settings_file::entry> entries, kept_as how) {
    const std::lock_guard<std::mutex> hold(settings_lock);
    if (how == kept_as::loaded && remembered.unreadable_at_start) return;
    auto& parts = remembered.parts;
    const auto kept = std::find_if(parts.begin(), parts.end(), [&](const kept_part& p) { return p.name == part; });
    if (kept == parts.end())
        parts.push_back({part, how, std::move(entries)});
    else
        *kept = {part, how, std::move(entries)};
}

void store_all_settings() {
    const std::lock_guard<std::mutex> hold(settings_lock);
    const std::vector<settings_file::entry> entries = entries_to_save();
    if (remembered.path.empty() || entries.empty()) return;
    settings_file::write(remembered.path, entries);
}

void forget_unfinished_settings_write() {
    if (settings_file::write_in_progress.load()) unlink(settings_file::temp_path);
}

bool settings_on_their_way_to_disk() { return settings_file::on_its_way_to_disk.load(); }
