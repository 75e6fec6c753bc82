// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line: what it accepts, what it only notes, what it
// refuses, and --help and --version over everything else.
#include "options.h"
#include "package_version.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Action = command_line::action;
using Mode = command_line::mode;
using Words = std::vector<std::string>;

// The line `quarvelin words...`, with argv ending in a null as main gets it.
command_line read(const Words& words) {
    std::vector<const char*> argv = {"quarvelin"};
    // argv holds pointers into the strings of words, so words must stay alive and unchanged until
    // the line has been read.
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    // The count leaves out the closing null: for --scale 3 the vector holds four pointers and argc
    // is 3.
    return read_command_line(static_cast<int>(argv.size()) - 1, argv.data());
}

// Quotes each word, so that an empty word or one with spaces can be told apart in a failure
// message.
std::string shown(const Words& words) {
    std::string line = "quarvelin";
    for (const std::string& word : words) line += " '" + word + "'";
    return line;
}

// A row of the tables below, named in the test's name and shown as its line.
template <typename Case>
std::string row_name(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest takes only letters, digits and underscores here, and no name twice in one table.
    return info.param.name;
}
// The second template parameter exists only for types with a words member, which keeps this
// operator from being considered for other types that are printed.
template <typename Case, typename = decltype(Case::words)>
std::ostream& operator<<(std::ostream& out, const Case& k) {
    return out << shown(k.words);
}

// ---------------------------------------------------------------------------
// Lines the game starts with.

struct PlayCase {
    const char* name;
    Words words;
    int scale;
    // Tells --scale auto from no --scale at all, since both leave scale at 0.
    bool scale_given;
    Mode start_mode;
    const char* note;  // what the one note says, or null for no note
};

class Accepted : public ::testing::TestWithParam<PlayCase> {};

TEST_P(Accepted, StartsTheGameWithWhatWasAskedFor) {
    const PlayCase& k = GetParam();
    const command_line line = read(k.words);
    // An assertion rather than an expectation: the checks below assume an accepted line, and the
    // complaint printed here says why it was not.
    ASSERT_EQ(line.what, Action::play) << line.complaint;
    EXPECT_EQ(line.scale, k.scale);
    EXPECT_EQ(line.scale_given, k.scale_given);
    EXPECT_EQ(line.start_mode, k.start_mode);
    EXPECT_EQ(line.complaint, "");
    if (!k.note) {
        EXPECT_EQ(line.notes, Words{});
    } else {
        // The size is asserted because the next lines index notes[0].
        ASSERT_EQ(line.notes.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(line.notes[0].rfind("quarvelin: ", 0), 0u) << line.notes[0];
        EXPECT_NE(line.notes[0].find(k.note), std::string::npos) << line.notes[0];
    }
}

// A whole number outside 1 to 4 does not stop the game: it leaves scale at 0 and adds a note. A
// later --scale replaces both the value and the note of an earlier one, so 7 followed by 2 gives
// scale 2 and no note, while 2 followed by 9 gives 0 and a note about 9. Of --window and
// --fullscreen the last one counts.
INSTANTIATE_TEST_SUITE_P(
    Lines, Accepted,
    ::testing::Values(
        PlayCase{"Nothing", {}, 0, false, Mode::unset, nullptr},
        PlayCase{"ScaleInTheNextWord", {"--scale", "3"}, 3, true, Mode::unset, nullptr},
        PlayCase{"ScaleAfterEquals", {"--scale=2"}, 2, true, Mode::unset, nullptr},
        PlayCase{"LowestScale", {"--scale=1"}, 1, true, Mode::unset, nullptr},
        PlayCase{"HighestScale", {"--scale", "4"}, 4, true, Mode::unset, nullptr},
        PlayCase{"ScaleWithLeadingZeros", {"--scale", "004"}, 4, true, Mode::unset, nullptr},
        PlayCase{"AutoInTheNextWord", {"--scale", "auto"}, 0, true, Mode::unset, nullptr},
        PlayCase{"AutoAfterEquals", {"--scale=auto"}, 0, true, Mode::unset, nullptr},
        PlayCase{"ZeroFallsBackToAuto", {"--scale", "0"}, 0, true, Mode::unset, "scale 0 is not 1 to 4"},
        PlayCase{"FiveFallsBackToAuto", {"--scale=5"}, 0, true, Mode::unset, "scale 5 is not 1 to 4"},
        // 2^32 + 3: read into an int that wraps, it would pass for 3.
        PlayCase{"NumberTooLongForAnIntFallsBackToAuto", {"--scale", "4294967299"}, 0, true, Mode::unset,
                 "scale 4294967299 is not"},
        PlayCase{"LastScaleCountsWithoutTheEarliersNote", {"--scale", "7", "--scale=2"}, 2, true, Mode::unset,
                 nullptr},
        PlayCase{"LastScaleCountsWithItsNote", {"--scale=2", "--scale", "9"}, 0, true, Mode::unset, "scale 9 "},
        PlayCase{"Fullscreen", {"--fullscreen"}, 0, false, Mode::fullscreen, nullptr},
        PlayCase{"Window", {"--window"}, 0, false, Mode::window, nullptr},
        PlayCase{"LastModeWinsFullscreen", {"--window", "--fullscreen"}, 0, false, Mode::fullscreen, nullptr},
        PlayCase{"LastModeWinsWindow", {"--fullscreen", "--window"}, 0, false, Mode::window, nullptr},
        PlayCase{"ModeAndScaleTogether", {"--fullscreen", "--scale", "2"}, 2, true, Mode::fullscreen, nullptr}),
    row_name<PlayCase>);

// ---------------------------------------------------------------------------
// Lines refused: the complaint names the first word that is wrong, and
// nothing else is reported.

struct RefusedCase {
    const char* name;
    Words words;
    const char* named;  // what the complaint must quote
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, NamesTheFirstWrongWord) {
    const RefusedCase& k = GetParam();
    const command_line line = read(k.words);
    ASSERT_EQ(line.what, Action::refuse);
    // The quotation marks are part of the text looked for, so a complaint about '--scales' cannot
    // pass for one about '--scale'.
    EXPECT_NE(line.complaint.find(k.named), std::string::npos) << line.complaint;
    // A refusal drops notes already gathered: --scale 9 bar is refused for bar and says nothing of
    // the 9.
    EXPECT_EQ(line.notes, Words{});
}

// A value that is not made of digits alone, such as 2.5 or -2, is refused, unlike a whole number
// out of range. With --scale= the value is present but empty, so the empty word is quoted; a
// --scale at the end of the line has no value and is named itself.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    ::testing::Values(
        RefusedCase{"UnknownOption", {"--foo"}, "'--foo'"},
        RefusedCase{"UnknownShortOption", {"-x"}, "'-x'"},
        RefusedCase{"StartOfAnOption", {"--full"}, "'--full'"},
        RefusedCase{"OptionThatStartsLikeScale", {"--scales"}, "'--scales'"},
        RefusedCase{"WordThatIsNoOption", {"fullscreen"}, "'fullscreen'"},
        RefusedCase{"ScaleThatIsAWord", {"--scale", "x"}, "'x'"},
        RefusedCase{"ScaleWithAFraction", {"--scale", "2.5"}, "'2.5'"},
        RefusedCase{"ScaleWithASign", {"--scale=-2"}, "'-2'"},
        RefusedCase{"ScaleWithNothingAfterEquals", {"--scale="}, "''"},
        RefusedCase{"ScaleWithNothingAfter", {"--fullscreen", "--scale"}, "'--scale'"},
        // An option's value is the next word, whatever it looks like.
        RefusedCase{"ScaleTakesTheNextOptionAsItsValue", {"--scale", "--fullscreen"}, "'--fullscreen'"},
        RefusedCase{"FirstOfTwoMistakes", {"--foo", "--scale", "x"}, "'--foo'"},
        RefusedCase{"MistakeAfterAnOutOfRangeScale", {"--scale", "9", "bar"}, "'bar'"}),
    row_name<RefusedCase>);

// ---------------------------------------------------------------------------
// --help and --version answer whatever else is on the line.

struct AnswerCase {
    const char* name;
    Words words;
    Action what;
};

class Answered : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answered, HelpBeforeVersionBeforeAnythingElse) {
    const AnswerCase& k = GetParam();
    const command_line line = read(k.words);
    EXPECT_EQ(line.what, k.what);
    // Only a refused line may carry a complaint: --scale x --help answers with the help and drops
    // the complaint about x.
    if (k.what != Action::refuse) {
        EXPECT_EQ(line.complaint, "");
    }
    EXPECT_EQ(line.notes, Words{});
}

// An answer cannot be settled before the whole line is read, because --help wins even after a
// mistake or after --version. A word that --scale has taken as its value no longer counts as an
// option, so --scale --help is refused instead of showing the help.
INSTANTIATE_TEST_SUITE_P(
    Lines, Answered,
    ::testing::Values(
        AnswerCase{"Help", {"--help"}, Action::show_help},
        AnswerCase{"ShortHelp", {"-h"}, Action::show_help},
        AnswerCase{"Version", {"--version"}, Action::show_version},
        AnswerCase{"HelpAfterVersion", {"--version", "--help"}, Action::show_help},
        AnswerCase{"HelpBeforeVersion", {"-h", "--version"}, Action::show_help},
        AnswerCase{"HelpAfterAMistake", {"--scale", "x", "--help"}, Action::show_help},
        AnswerCase{"VersionAfterAMistake", {"--foo", "--version"}, Action::show_version},
        AnswerCase{"VersionBeforeAWord", {"--version", "play"}, Action::show_version},
        AnswerCase{"VersionWithANotedScale", {"--scale=8", "--version"}, Action::show_version},
        AnswerCase{"HelpTakenAsTheValueOfScale", {"--scale", "--help"}, Action::refuse}),
    row_name<AnswerCase>);

// ---------------------------------------------------------------------------
// --check-options: the quarvelin command asks whether a line starts the
// game; the rest of the line is read as without it.

struct CheckCase {
    const char* name;
    Words words;
    bool only_check;
    Action what;
};

class Checked : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checked, ReadsTheRestOfTheLineAsWithoutIt) {
    const CheckCase& k = GetParam();
    const command_line line = read(k.words);
    // The flag is noticed wherever it is on the line, also after --version, but not when --scale
    // has taken it as a value.
    EXPECT_EQ(line.only_check, k.only_check);
    EXPECT_EQ(line.what, k.what) << line.complaint;
}

// A scale that only earns a note still counts as a line that starts the game, so --check-options
// --scale=9 gives play.
INSTANTIATE_TEST_SUITE_P(
    Lines, Checked,
    ::testing::Values(
        CheckCase{"NotAsked", {"--scale", "2"}, false, Action::play},
        CheckCase{"LineThatStarts", {"--check-options", "--scale", "2", "--window"}, true, Action::play},
        CheckCase{"LineWithANotedScale", {"--check-options", "--scale=9"}, true, Action::play},
        CheckCase{"LineWithAMistake", {"--check-options", "--big"}, true, Action::refuse},
        CheckCase{"LineAskingForHelp", {"--check-options", "--help"}, true, Action::show_help},
        CheckCase{"AskedAfterTheVersion", {"--version", "--check-options"}, true, Action::show_version},
        CheckCase{"TakenAsTheValueOfScale", {"--scale", "--check-options"}, false, Action::refuse}),
    row_name<CheckCase>);

// ---------------------------------------------------------------------------
// The texts shown.

// ---------------------------------------------------------------------------
// A word quoted in a message: what could move, hide or reorder the text on
// a terminal is escaped, and the rest stays as typed.

struct QuotedCase {
    const char* name;
    // Some literals below are split after a hex escape, as an escape runs on through every hex
    // digit that follows: unsplit, the b after \xff would become part of it.
    std::string word;
    std::string shown;
};

class Quoted : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(Quoted, IsSafeToPrint) { EXPECT_EQ(quoted(GetParam().word), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Words, Quoted,
    ::testing::Values(QuotedCase{"Plain", "--big", "'--big'"}, QuotedCase{"Empty", "", "''"},
                      QuotedCase{"Accented", "--t\xc3\xa9l\xc3\xa9", "'--t\xc3\xa9l\xc3\xa9'"},
                      QuotedCase{"NewlineAndTab", "a\nb\tc\r", "'a\\nb\\tc\\r'"},
                      QuotedCase{"TerminalEscape", "\x1b[2J", "'\\x1B[2J'"},
                      QuotedCase{"Delete", "\x7f", "'\\x7F'"},
                      QuotedCase{"RightToLeftOverride", "abc\xe2\x80\xae" "fed", "'abc\\u202Efed'"},
                      QuotedCase{"IsolateAndZeroWidthJoiner", "\xe2\x81\xa6x\xe2\x80\x8d", "'\\u2066x\\u200D'"},
                      QuotedCase{"ByteOfNoCharacter", "a\xff" "b", "'a\\xFFb'"},
                      QuotedCase{"CutCharacter", "\xc3", "'\\xC3'"},
                      QuotedCase{"OverlongSlash", "\xc0\xaf", "'\\xC0\\xAF'"},
                      QuotedCase{"QuoteAndBackslash", "it's\\", "'it\\'s\\\\'"}),
    [](const ::testing::TestParamInfo<QuotedCase>& info) { return std::string(info.param.name); });

TEST(Refused, QuotesTheWrongWordSafely) {
    // A word with an escape byte and a bell in it. Checking the entire complaint shows that these
    // two are escaped while the printable characters between them stay as typed.
    const command_line line = read({"--\x1b]0;title\x07"});
    EXPECT_EQ(line.complaint, "unknown option '--\\x1B]0;title\\x07'");
}

TEST(Help, StartsWithTheUsageAndNamesEveryOptionAndTheFullscreenKeys) {
    const std::string help = help_text();
    // The newline is part of the prefix, so the usage must be the whole first line and not just
    // the start of it.
    EXPECT_EQ(help.rfind(std::string(usage_line()) + "\n", 0), 0u) << help;
    for (const char* named : {"--scale N", "--scale auto", "--fullscreen", "--window", "-h", "--help",
                              "--version", "F11", "Alt+Enter"})
        EXPECT_NE(help.find(named), std::string::npos) << named << " missing from:\n" << help;
    EXPECT_EQ(help.back(), '\n');
}

// The package's version, which the build works out from git.
TEST(Version, IsTheProgramsNameAndThePackagesVersion) {
    // The macro has to expand to a string literal, because the compiler joins it to the literal
    // before it.
    EXPECT_EQ(version_text(), "quarvelin " QUARVELIN_PACKAGE_VERSION);
}

}  // namespace
