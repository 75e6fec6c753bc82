// SPDX-License-Identifier: GPL-3.0-or-later
// The game log, games.txt in the working folder: a record of every game,
// appended to what earlier games wrote.  A record is a "Level N" line for
// every level begun, each followed by "Points at end: P" and the level's
// outcome, then "End of game!" and an empty line.
//
// A game is played whether or not its record can be written: a log that
// cannot be opened or written is reported once on the error output.  A
// record always starts on a line of its own, even after a line that a full
// disk cut short.  The record can be closed from another thread (a lost
// display ends the game from whichever thread noticed it), so every write
// is serialised.
#ifndef QUARVELIN_GAME_LOG_H
#define QUARVELIN_GAME_LOG_H

#include <mutex>
#include <string>

class game_log {
public:
    game_log() = default;
    ~game_log();
    game_log(const game_log&) = delete;
    game_log& operator=(const game_log&) = delete;

    // Opens the log at `path` for a game's record.
    void open(const char* path);
    // "Level N": a level begins and stays open until its points are written.
    void level_begun(int level);
    // "Points at end: P", which closes the level.
    void level_points(int points);
    // One line of the record.
    void line(const std::string& text);
    // "End of game!" and the empty line; the log is closed.
    void end_of_game();
    // What the close button would still write to close a record left open
    // (the open level's points, the end of the game), from any thread.
    void close_record(int points);

private:
    void write_line_locked(const std::string& text);
    void write_locked(const std::string& bytes);
    void report_once_locked(const char* what, int error);
    void close_locked();

    std::mutex mutex_;
    int fd_ = -1;
    std::string path_;
    bool level_open_ = false;
    bool ends_mid_line_ = false;  // the file's last byte is not a newline
    bool reported_ = false;
};

#endif
