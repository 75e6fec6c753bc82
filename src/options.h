// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line: what the player asked for, read before Allegro
// starts, so that --help, --version and a mistyped option are answered
// without a display.
#ifndef QUARVELIN_OPTIONS_H
#define QUARVELIN_OPTIONS_H

#include <string>
#include <vector>

// What the player asked for on the command line.
struct command_line {
    enum class action { play, show_help, show_version, refuse };
    action what = action::play;
    // 0: automatic (the game chooses); else picture_fit::MIN_SCALE to MAX_CHOSEN_SCALE.
    int scale = 0;
    // Whether --scale was given: "--scale auto" (or a number out of range)
    // then overrides a scale kept in the settings, which an absent --scale
    // leaves to decide.
    bool scale_given = false;
    enum class mode { unset, window, fullscreen } start_mode = mode::unset;
    // For refuse: what was wrong, e.g. "unknown option '--foo'".
    std::string complaint;
    // For play: whole lines for the error output that do not stop the game.
    std::vector<std::string> notes;
    // --check-options: the line is only checked, for the quarvelin command
    // to learn before it sets up the player's folders whether the game
    // would start.  Nothing is shown; the exit status says it (0: it would
    // start, 1: the line would be answered without starting).  The rest of
    // the line is read as without it.
    bool only_check = false;
};

// `word` in single quotes, safe to print on a terminal: controls, marks that
// reorder or hide text, bytes of no UTF-8 character, quotes and backslashes
// are escaped (\n, \x1B, \u202E, \', \\); the rest stays as typed.
std::string quoted(const std::string& word);

// Reads argv[1] to argv[argc - 1].  --help (or -h) and --version win over
// everything else given, --help first; otherwise the first mistake refuses
// the whole line.  --check-options anywhere (but as the value of --scale)
// sets only_check and changes nothing else.  The last --scale and the last of --fullscreen and
// --window count.
command_line read_command_line(int argc, const char* const* argv);

// "Usage: quarvelin [--scale N|auto] [--fullscreen | --window] [--help] [--version]"
const char* usage_line();
// The usage line, what each option does and the keys that switch between
// the window and the whole screen; ends with a newline.
std::string help_text();
// "quarvelin " and the package's version (e.g. 0.5+git149.807898f); no newline.
std::string version_text();

#endif
