// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file, allegro.cfg.  It is read once at start and its text
// given to Allegro, whose drivers read their own keys there ([sound]
// patches, say); Allegro never writes it.  The game writes it itself, whole
// and at once, when the player confirms the settings with Ok and again at
// exit: the new text goes to a temporary file beside the real one, is
// flushed to the disk and renamed over it, so that a write cut short by a
// full disk, a file size limit, a crash or a power cut leaves the old file
// as it was.
#ifndef QUARVELIN_SETTINGS_FILE_H
#define QUARVELIN_SETTINGS_FILE_H

#include <string>
#include <vector>

namespace settings_file {

// One "key = value" line of a "[section]".
struct entry {
    std::string section;  // without its brackets
    std::string key;
    std::string value;
};

// `text` with every entry's key set to its value.  The text is read as
// Allegro reads it (sections and keys in any case, the first of two equal
// keys counts, '#' starts a comment line); a key found is rewritten in its
// line, a key missing is added after the last key of its section, and a
// section missing is added at the end.  Every other line, comment, key and
// section stays as it was, byte for byte.
std::string with_entries(const std::string& text, const std::vector<entry>& entries);

// A settings file read whole.
struct contents {
    enum class state { read, missing, unreadable } found = state::missing;
    std::string text;  // what a file that was read holds
    std::string why;   // why a file could not be read
};
contents read(const std::string& path);

// Sets the entries in the file at `path` (with_entries), after following
// its chain of symbolic links to the file itself; a link to nothing has its
// target created.  Nothing is written when the file already holds the
// entries.  The new text replaces the file atomically.  A file that exists
// but cannot be read, or cannot be written, is left as it is; on any
// failure nothing of the attempt is left behind and one line on the error
// output says why.  Writes one file at a time: store_all_settings keeps the
// game's writes apart.
bool write(const std::string& path, const std::vector<entry>& entries);

}  // namespace settings_file

// ---------------------------------------------------------------------------
// The game's settings file.

// Call first thing in main, before anything is written: a write past the
// file size limit (ulimit -f) then fails with EFBIG, which the writer
// handles, instead of killing the game with SIGXFSZ.
void ignore_file_size_signal();

// Reads the settings file at `path` and makes its text Allegro's
// configuration (call before any driver starts); store_all_settings writes
// to `path` from then on.  A file that exists but cannot be read leaves
// the configuration empty (the game starts with its defaults) and is never
// written over; one line on the error output says so.
void open_settings_file(const char* path);

// What store_all_settings writes.  Each part of the game hands over the
// entries it keeps in the file, under the part's own name, whenever they
// change; a part handing over again replaces what it handed before.
enum class kept_as {
    loaded,     // as read at start: not kept when the file could not be
                // read, since they are only the defaults then
    confirmed,  // chosen by the player (Ok)
    shown,      // the state the game shows (the display's mode): saved
                // with the player's settings, never alone
};
void keep_settings(const std::string& part, std::vector<settings_file::entry> entries, kept_as how);

// Writes the entries handed over into the settings file (settings_file::write),
// the player's settings first, once some are known.  Safe on any thread: it
// never calls Allegro or X, reads only the remembered values, and writers
// take turns.
void store_all_settings();

// For a signal handler on a hard exit (async-signal-safe): removes the
// temporary file of a write that is in progress, if any.  The settings file
// itself is always whole.
void forget_unfinished_settings_write();

// For a signal handler (async-signal-safe): whether a settings write is
// under way, from its first byte until the disk has it.
bool settings_on_their_way_to_disk();

#endif
