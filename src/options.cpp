// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line.  Nothing here touches Allegro: the line is read
// and answered before Allegro starts, and without a display.
#include "options.h"

#include "package_version.h"
#include "picture_fit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

using mode = command_line::mode;

// One character of UTF-8 starting at text[at]: its code point and length,
// or length 0 where the bytes are no valid UTF-8.
struct decoded {
    char32_t point;
    std::size_t length;
};

decoded decode_at(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return {first, 1};
    const std::size_t length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc2 ? 2 : 0;
    if (length == 0 || first > 0xf4 || at + length > text.size()) return {0, 0};
    char32_t point = first & (0x7f >> length);
    for (std::size_t i = 1; i < length; i++) {
        if ((byte(at + i) & 0xc0) != 0x80) return {0, 0};
        point = point << 6 | (byte(at + i) & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return {0, 0};
    return {point, length};
}

// Characters that would move or hide the text around them on a terminal:
// controls, and the marks that reorder or join text invisibly.
bool is_invisible_or_control(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x61c || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

std::string escaped(char32_t c) {
    char text[16];
    switch (c) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: break;
    }
    std::snprintf(text, sizeof text, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

std::string quoted(const std::string& word) {
    std::string out = "'";
    for (std::size_t at = 0; at < word.size();) {
        const decoded d = decode_at(word, at);
        if (d.length == 0) {  // a byte of no character: shown as a byte
            out += escaped(static_cast<unsigned char>(word[at]));
            at++;
            continue;
        }
        if (d.point == '\'' || d.point == '\\')
            out += std::string("\\") + static_cast<char>(d.point);
        else if (is_invisible_or_control(d.point))
            out += escaped(d.point);
        else
            out.append(word, at, d.length);
        at += d.length;
    }
    return out + "'";
}

namespace {

// The command line read so far, with what is only known at its end.
struct reading {
    command_line line;
    bool help = false, version = false;
    std::string complaint;   // the first mistake; later ones add nothing
    std::string scale_note;  // about the last --scale only, the one that counts
};

std::string chosen_scale_range() {
    return std::to_string(picture_fit::MIN_SCALE) + " to " + std::to_string(picture_fit::MAX_CHOSEN_SCALE);
}

// Digits only: a sign or a point makes no whole number of times the size.
bool is_whole_number(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a whole number, held at one past the highest chosen scale so
// that a number of any length is read without overflow.
int capped_value(const std::string& digits) {
    int value = 0;
    for (const char c : digits) value = std::min(value * 10 + (c - '0'), picture_fit::MAX_CHOSEN_SCALE + 1);
    return value;
}

void refuse(reading& r, std::string complaint) {
    if (r.complaint.empty()) r.complaint = std::move(complaint);
}

// A number out of range does not stop the game: it chooses the scale, as
// for auto, and says so.
void take_scale(reading& r, const std::string& value) {
    r.line.scale_given = true;
    r.line.scale = 0;
    r.scale_note.clear();
    if (value == "auto") return;
    if (!is_whole_number(value)) return refuse(r, "scale " + quoted(value) + " is not auto or a whole number");
    const int asked = capped_value(value);
    if (asked >= picture_fit::MIN_SCALE && asked <= picture_fit::MAX_CHOSEN_SCALE)
        r.line.scale = asked;
    else
        r.scale_note = "quarvelin: scale " + value + " is not " + chosen_scale_range() + "; the game chooses the scale";
}

bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Takes argv[at], and the word after it when that is the option's value;
// returns the index of the last word taken.  An option's value is always
// the next word, whatever it looks like, as getopt takes it.
int take_word(reading& r, int at, int argc, const char* const* argv) {
    const std::string word = argv[at];
    const std::string scale_with_value = "--scale=";
    if (word == "--help" || word == "-h")
        r.help = true;
    else if (word == "--version")
        r.version = true;
    else if (word == "--check-options")
        r.line.only_check = true;
    else if (word == "--fullscreen")
        r.line.start_mode = mode::fullscreen;
    else if (word == "--window")
        r.line.start_mode = mode::window;
    else if (word == "--scale" && at + 1 < argc)
        take_scale(r, argv[++at]);
    else if (word == "--scale")
        refuse(r, "option '--scale' needs a value: auto or a whole number");
    else if (starts_with(word, scale_with_value))
        take_scale(r, word.substr(scale_with_value.size()));
    else if (word.size() > 1 && word[0] == '-')
        refuse(r, "unknown option " + quoted(word));
    else
        refuse(r, "unexpected word " + quoted(word));
    return at;
}

// Help and version answer whatever else was given; a note matters only
// to a game that starts.
command_line finish(reading r) {
    command_line line = std::move(r.line);
    if (r.help) {
        line.what = command_line::action::show_help;
    } else if (r.version) {
        line.what = command_line::action::show_version;
    } else if (!r.complaint.empty()) {
        line.what = command_line::action::refuse;
        line.complaint = std::move(r.complaint);
    } else if (!r.scale_note.empty()) {
        line.notes.push_back(std::move(r.scale_note));
    }
    return line;
}

}  // namespace

command_line read_command_line(int argc, const char* const* argv) {
    reading r;
    for (int at = 1; at < argc; at++) at = take_word(r, at, argc, argv);
    return finish(std::move(r));
}

const char* usage_line() {
    return "Usage: quarvelin [--scale N|auto] [--fullscreen | --window] [--help] [--version]";
}

std::string help_text() {
    return std::string(usage_line()) +
           "\n"
           "\n"
           "Quarvelin, a hexagonal falling-block puzzle game.\n"
           "\n"
           "  --scale N     show the game N times its size, " + chosen_scale_range() + "\n"
           "  --scale auto  the largest size whose window fits the desktop\n"
           "  --fullscreen  start on the whole screen\n"
           "  --window      start in a window\n"
           "  -h, --help    show this help and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Without these the game starts as its settings say.\n"
           "F11 or Alt+Enter switches between the window and the whole screen.\n"
           "\n"
           "The game keeps its log (games.txt) and its settings (allegro.cfg) in the\n"
           "folder it runs in.  The quarvelin command runs it in ~/.local/share/quarvelin\n"
           "and keeps the settings in ~/.config/quarvelin (or under $XDG_DATA_HOME and\n"
           "$XDG_CONFIG_HOME when they are set).\n";
}

std::string version_text() { return std::string("quarvelin ") + QUARVELIN_PACKAGE_VERSION; }
