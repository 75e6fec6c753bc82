// SPDX-License-Identifier: GPL-3.0-or-later
// The ends of a desktop session: a signal (logout's SIGTERM, a closed
// terminal's SIGHUP, Ctrl+C's SIGINT) and the X display going away (shut
// down, killed, or the game's connection killed as xkill does), on every
// screen.  Each leaves the folder whole: the earlier record byte for byte,
// the record of a game that began closed as the close button closes it,
// the settings as last confirmed, one line saying why, and its own status.
#include "game_test.h"

#include <csignal>
#include <cstring>

namespace window_tests {
namespace {

using Lines = std::vector<std::string>;

const std::string kEarlierRecord = "Level 1\nPoints at end: 12\nGame aborted!\nEnd of game!\n\n";
const std::string kConfirmedSettings =
    "[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n\n"
    "[CONTROLS]\nleft_key = 82\nright_key = 83\nrotate_key = 84\ndown_key = 85\n";
const SettingsValues kConfirmedValues = {{"sfx_vol", "204"},   {"music_vol", "153"}, {"left_key", "82"},
                                         {"right_key", "83"}, {"rotate_key", "84"}, {"down_key", "85"}};
// The record of a game ended in level 1 before a stone was scored.
const Lines kLevelClosedAsByTheCloseButton = {"Level 1", "Points at end: 0", "End of game!", ""};

class SessionEnd;

// A screen the session ends on, and whether a game's record was begun.
struct Screen {
    const char* name;
    void (*reach)(SessionEnd& test);
    bool game_begun;
};

// How the session ends, and what the game then says and returns; what the
// game is started with for it, if anything.
struct Ending {
    const char* name;
    void (*end)(SessionEnd& test);
    const char* said;
    int status;
    void (*prepare)(SessionEnd& test) = nullptr;
};

struct Case {
    Screen screen;
    Ending ending;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.screen.name << " " << c.ending.name; }

class SessionEnd : public GameTest<::testing::TestWithParam<Case>> {
public:
    // Every game starts in a folder with an earlier game's record and
    // settings the player confirmed earlier.
    void start_in_a_lived_in_folder(const harness::LaunchOptions& options = {}) {
        run_.write(kLogName, kEarlierRecord);
        run_.write(kSettingsName, kConfirmedSettings);
        start(options);
    }

    void at_the_intro() {
        start_in_a_lived_in_folder(launch_options_);
        wait_for(shows_intro_picture, "the intro");
    }
    void at_the_main_menu() {
        start_in_a_lived_in_folder(launch_options_);
        to_main_menu();
    }
    void in_the_settings() {
        at_the_main_menu();
        choose(kSettings);
        wait_for_dialog(shows_settings, "the settings");
    }
    void in_the_help() {
        at_the_main_menu();
        choose(kHelp);
        wait_for_dialog(shows_first_help_page, "help page 1");
    }
    void at_the_announcement() {
        at_the_main_menu();
        choose(kPlay);
        wait_for_box(kLevel1Announcement);
    }
    void in_a_level() {
        at_the_main_menu();
        start_level_1();
        wait_for_time_counter();
    }
    void in_a_paused_level() {
        in_a_level();
        press("p");
        wait_for_box(kPausedBox);
    }

    void signal_the_game(int number) { game().send_signal(number); }
    void shut_the_display_down(int signal) {
        game().let_go_of_the_display();
        x_.shut_down(signal);
    }
    void kill_the_game_s_connection() { game().kill_client_from_x(); }

    // A shell's background job: started with SIGINT ignored.
    void ignore_sigint_from_the_start() {
        launch_options_.prefix = {"sh", "-c", "trap '' INT; exec \"$0\" \"$@\""};
    }
    // Each sync longer than half the two seconds a signal gives the game.
    void make_the_disk_slow() { launch_options_.env = {{"LD_PRELOAD", SLOW_DISK}}; }

protected:
    harness::LaunchOptions launch_options_;
};

TEST_P(SessionEnd, LeavesTheRecordAndTheSettingsWhole) {
    const Case& c = GetParam();
    if (c.ending.prepare) c.ending.prepare(*this);
    c.screen.reach(*this);
    c.ending.end(*this);

    EXPECT_EQ(game().wait_for_exit(), c.ending.status);
    const std::string log = run_.read(kLogName);
    ASSERT_EQ(log.substr(0, kEarlierRecord.size()), kEarlierRecord) << "the earlier record changed";
    const Lines added = lines_of(log.substr(kEarlierRecord.size()));
    EXPECT_EQ(added, c.screen.game_begun ? kLevelClosedAsByTheCloseButton : Lines{});
    expect_saved_settings(kConfirmedValues);
    Lines said;
    for (const std::string& line : lines_of(game().error_output()))
        if (line.rfind("quarvelin:", 0) == 0) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find(c.ending.said), std::string::npos) << said[0];
}

// clang-format off
const Screen kIntro{"Intro", [](SessionEnd& t) { t.at_the_intro(); }, false};
const Screen kMenu{"Menu", [](SessionEnd& t) { t.at_the_main_menu(); }, false};
const Screen kSettingsScreen{"Settings", [](SessionEnd& t) { t.in_the_settings(); }, false};
const Screen kHelpScreen{"Help", [](SessionEnd& t) { t.in_the_help(); }, false};
const Screen kAnnouncement{"Announcement", [](SessionEnd& t) { t.at_the_announcement(); }, true};
const Screen kLevel{"Level", [](SessionEnd& t) { t.in_a_level(); }, true};
const Screen kPausedLevel{"PausedLevel", [](SessionEnd& t) { t.in_a_paused_level(); }, true};

const Ending kSignals[] = {
    {"Sigterm", [](SessionEnd& t) { t.signal_the_game(SIGTERM); }, "ended by signal 15", 128 + SIGTERM},
    {"Sighup", [](SessionEnd& t) { t.signal_the_game(SIGHUP); }, "ended by signal 1", 128 + SIGHUP},
    {"Sigint", [](SessionEnd& t) { t.signal_the_game(SIGINT); }, "ended by signal 2", 128 + SIGINT},
    {"SigintWhereItCameIgnored", [](SessionEnd& t) { t.signal_the_game(SIGINT); }, "ended by signal 2", 128 + SIGINT,
     [](SessionEnd& t) { t.ignore_sigint_from_the_start(); }},
};
// The other signals whose default would end the game, SIGALRM sent from
// outside included: it is no deadline of the game's.
const Ending kOtherSignals[] = {
    {"Sigquit", [](SessionEnd& t) { t.signal_the_game(SIGQUIT); }, "ended by signal 3", 128 + SIGQUIT},
    {"Sigusr1", [](SessionEnd& t) { t.signal_the_game(SIGUSR1); }, "ended by signal 10", 128 + SIGUSR1},
    {"Sigusr2", [](SessionEnd& t) { t.signal_the_game(SIGUSR2); }, "ended by signal 12", 128 + SIGUSR2},
    {"SigalrmFromOutside", [](SessionEnd& t) { t.signal_the_game(SIGALRM); }, "ended by signal 14", 128 + SIGALRM},
};
// A save the disk is slow to take is let finish.
const Ending kSlowDisk[] = {
    {"SigtermWhileTheDiskIsSlow", [](SessionEnd& t) { t.signal_the_game(SIGTERM); }, "ended by signal 15", 128 + SIGTERM,
     [](SessionEnd& t) { t.make_the_disk_slow(); }},
};
constexpr int kDisplayLost = 3;
const Ending kLostDisplays[] = {
    {"ServerShutDown", [](SessionEnd& t) { t.shut_the_display_down(SIGTERM); }, "X display was lost", kDisplayLost},
    {"ServerKilled", [](SessionEnd& t) { t.shut_the_display_down(SIGKILL); }, "X display was lost", kDisplayLost},
    {"ClientKilled", [](SessionEnd& t) { t.kill_the_game_s_connection(); }, "X display was lost", kDisplayLost},
};
// clang-format on

std::vector<Case> every(const std::vector<Screen>& screens, const Ending* endings, std::size_t count) {
    std::vector<Case> cases;
    for (const Screen& screen : screens)
        for (std::size_t e = 0; e < count; e++) cases.push_back({screen, endings[e]});
    return cases;
}

std::string name_of(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.screen.name) + "_" + info.param.ending.name;
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd,
                         ::testing::ValuesIn(every({kIntro, kMenu, kSettingsScreen, kHelpScreen, kAnnouncement, kLevel,
                                                    kPausedLevel},
                                                   kSignals, std::size(kSignals))),
                         name_of);
INSTANTIATE_TEST_SUITE_P(OtherSignals, SessionEnd,
                         ::testing::ValuesIn(every({kLevel, kPausedLevel}, kOtherSignals, std::size(kOtherSignals))),
                         name_of);
INSTANTIATE_TEST_SUITE_P(SlowDisk, SessionEnd,
                         ::testing::ValuesIn(every({kMenu, kLevel}, kSlowDisk, std::size(kSlowDisk))), name_of);
INSTANTIATE_TEST_SUITE_P(LostDisplay, SessionEnd,
                         ::testing::ValuesIn(every({kMenu, kSettingsScreen, kLevel, kPausedLevel}, kLostDisplays,
                                                   std::size(kLostDisplays))),
                         name_of);

// A crash signal keeps its default action: the game dies of it at once (a
// core where the system keeps cores), and the library does not shut
// itself down inside the signal's handler first.
class CrashSignal : public GameTest<::testing::TestWithParam<int>> {};

TEST_P(CrashSignal, KeepsItsDefaultAction) {
    harness::LaunchOptions no_core;
    no_core.prefix = {"sh", "-c", "ulimit -c 0; exec \"$0\" \"$@\""};
    start(no_core);
    to_main_menu();
    game().send_signal(GetParam());
    const harness::Ending ending = game().wait_for_end();
    EXPECT_FALSE(ending.exited) << ending.describe();
    EXPECT_EQ(ending.signal, GetParam()) << ending.describe();
    EXPECT_EQ(game().error_output().find("Shutting down Allegro"), std::string::npos) << game().error_output();
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace window_tests
