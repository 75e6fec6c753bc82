// SPDX-License-Identifier: GPL-3.0-or-later
// Games played through the window: the announcement of level 1, the ways a
// game ends early, the game log they leave, the close button.
#include "game_test.h"
#include "other_user.h"
#include "sound_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

namespace window_tests {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The pixels that differ between two screens outside `area` and outside
// what the parked pointer can cover.
std::vector<std::string> differences_around(const harness::Image& a, const harness::Image& b, const Area& area) {
    const harness::PointerArea pointer = harness::pointer_area(harness::kPointerPark);
    std::vector<std::string> found;
    for (int y = 0; y < a.height(); y++)
        for (int x = 0; x < a.width(); x++) {
            if (!area.contains(x, y) && !pointer.contains(x, y) && a.at(x, y) != b.at(x, y))
                found.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
    return found;
}

// Three stones at the top of the middle column, and no other stone.
bool shows_only_a_block_entering(const harness::Image& shot) {
    const BoardPicture board = read_board(shot);
    if (!board.readable()) return false;
    const int entry = first_cell_of_column(kMiddleColumn);
    int stones = 0, entering = 0;
    for (int cell = 0; cell < kBoardCells; cell++) {
        stones += board.cells[cell] != 0;
        entering += board.cells[cell] != 0 && cell >= entry && cell < entry + 4;
    }
    return stones == 3 && entering == 3;
}

struct BoxClosing {
    const char* name;
    void (*close)(const harness::Game& game);
};

void PrintTo(const BoxClosing& c, std::ostream* out) { *out << c.name; }

class AnnouncementOfLevel1 : public GameTest<::testing::TestWithParam<BoxClosing>> {};

// The level's seconds are set when its announcement closes: three seconds
// with the box open cost nothing.
TEST_P(AnnouncementOfLevel1, ShowsOverTheMenuAndTheLevelStartsOnlyWhenItCloses) {
    const harness::Image menu = start_at_main_menu();
    choose(kPlay);
    const harness::Image box = wait_for_box(kLevel1Announcement);
    const std::vector<std::string> changed = differences_around(menu, box, kMessagePanel);
    EXPECT_TRUE(changed.empty()) << "the menu around the box changed at " << ::testing::PrintToString(changed);
    EXPECT_EQ(log_lines(), Lines{"Level 1"});

    std::this_thread::sleep_for(3s);  // the box stays open three seconds
    const auto closing = harness::Clock::now();
    GetParam().close(game());
    const harness::Image play = wait_for_time_counter();
    // The level's first second may end at once and each whole second since
    // the close may have ended one more; any other was counted with the box open.
    const auto since_closing = std::chrono::duration_cast<std::chrono::seconds>(harness::Clock::now() - closing);
    const int seconds = *time_shown(play);
    EXPECT_GE(seconds, 119 - since_closing.count())
        << "the level's time ran while its announcement was open (" << since_closing.count()
        << " s since it closed)";
    EXPECT_LE(seconds, 120);
    EXPECT_TRUE(counter_shows(play, kScoreCounter, 0));
    wait_for(shows_only_a_block_entering, "the first block at the top of the middle column");
}

INSTANTIATE_TEST_SUITE_P(
    , AnnouncementOfLevel1,
    ::testing::Values(BoxClosing{"Enter", [](const harness::Game& g) { g.press_key("Return"); }},
                      BoxClosing{"Esc", [](const harness::Game& g) { g.press_key("Escape"); }},
                      BoxClosing{"OkButton", [](const harness::Game& g) { click(g, kOkButton); }}),
    [](const ::testing::TestParamInfo<BoxClosing>& info) { return std::string(info.param.name); });

using GamePlay = GameTest<>;

// Music plays at the default volume until the player gives up.
TEST_F(GamePlay, EscGivesUpTheGameAndStopsTheMusic) {
    start_at_main_menu();
    start_level_1();
    wait_for_time_counter();
    SoundWatch sound(run_.audio_capture());
    const Heard during_level = sound.wait_for_sound();  // the first block lands after 8 s: no sound effect yet
    EXPECT_GT(during_level.loudest, kSilenceTolerance) << "no music during the level";

    press("Escape");
    wait_for_box(kGameAborted);
    sound.let_the_last_sounds_fade();
    sound.wait_for_samples(2 * kSamplesPerSecond);
    const Heard after_giving_up = sound.since_start();
    EXPECT_LE(after_giving_up.loudest, kSilenceTolerance) << "the music goes on after the game was given up";

    press("Return");
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(log_lines(), (Lines{"Level 1", "Points at end: 0", "Game aborted!", "End of game!", ""}));
}

// Every block dropped lands in the middle column until the next one cannot
// enter the board.
TEST_F(GamePlay, BlocksDroppedIntoTheMiddleEndTheGameWhenTheEntryIsTaken) {
    start_at_main_menu();
    start_level_1();
    const int score = lose_level({kDropKey, 300ms, 90s}, "You got stucked!", "You completed 0 levels");
    press("Return");
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(log_lines(), (Lines{"Level 1", "Points at end: " + std::to_string(score), "You got stucked!",
                                  "End of game!", ""}));
}

// The log is opened for appending: what earlier games wrote stays.
TEST_F(GamePlay, EveryGameAppendsItsOwnBlockToTheLog) {
    run_.write(kLogName, "An earlier game\n\n");
    start_at_main_menu();
    for (int round = 0; round < 2; round++) {
        wait_for_main_menu();
        choose(kPlay);
        wait_for_box(kLevel1Announcement);
        press("Escape");  // closes the announcement; the level starts
        wait_for_time_counter();
        give_up_level();
    }
    EXPECT_EQ(quit_from_main_menu(), 0);
    const Lines game = {"Level 1", "Points at end: 0", "Game aborted!", "End of game!", ""};
    Lines expected = {"An earlier game", ""};
    expected.insert(expected.end(), game.begin(), game.end());
    expected.insert(expected.end(), game.begin(), game.end());
    EXPECT_EQ(log_lines(), expected);
}

// The play screen as the pack has it, but for what a level draws on it:
// the board's cells, the preview's stones and the counters' numbers.
Pattern play_screen_outside_cells_and_numbers() {
    Pattern screen = pack_picture(asset::PLAY_SCREEN);
    for (int cell = 0; cell < kBoardCells; cell++)
        screen.leave_out({cell_corner(cell).x, cell_corner(cell).y, kStoneW, kStoneH});
    for (int stone = 0; stone < 3; stone++)
        screen.leave_out({preview_corner(stone).x, preview_corner(stone).y, kStoneW, kStoneH});
    for (const Area& counter : {kTimeCounter, kStonesCounter, kScoreCounter})
        screen.leave_out({counter.x + kCounterText.x, counter.y + kCounterText.y, counter.w - kCounterText.x,
                          counter.h - kCounterText.y});
    return screen;
}

// A level is played with the keys: the pointer is hidden, and nothing the
// pointer covered on the menu comes back as it moves.  The boxes show it
// again.
TEST_F(GamePlay, TheMovingPointerLeavesNoTraceOnALevel) {
    start_at_main_menu();
    start_level_1();
    std::vector<harness::Spot> path;
    for (int cell = 0; cell < kBoardCells; cell += 9) path.push_back({cell_corner(cell).x + 5, cell_corner(cell).y + 5});
    for (const Area& counter : {kTimeCounter, kStonesCounter, kScoreCounter})
        path.push_back({counter.centre_x(), counter.centre_y()});
    // Last over a part of the play screen that no level draws on, where the
    // arrow would be seen whole.
    path.push_back({kTimeCounter.x - 24, kTimeCounter.y - 48});
    const int before = *time_shown(wait_for_time_counter());
    game().move_pointer_through(path);
    // Two seconds later the game has long handled every move.
    const harness::Image shot = wait_for(
        [&](const harness::Image& s) {
            const std::optional<int> seconds = time_shown(s);
            return seconds && *seconds <= before - 2;
        },
        "the time counter two seconds on");
    const Pattern screen = play_screen_outside_cells_and_numbers();
    EXPECT_EQ(differences(shot, 0, 0, screen), 0u) << "pixels of the play screen that are not the pack's";

    press("p");
    wait_for_dialog([](const harness::Image& s) { return shows_message_box(s, kPausedBox); },
                    "the Paused box with the pointer");
    press("Return");
    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
}

// A record starts on a line of its own, even after a line that a full disk
// cut short in an earlier game.
TEST_F(GamePlay, ARecordNeverGluesOntoALineCutShort) {
    run_.write(kLogName, "Level 1\nPoin");
    start_at_main_menu();
    start_level_1();
    wait_for_time_counter();
    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(run_.read(kLogName), "Level 1\nPoin\nLevel 1\nPoints at end: 0\nGame aborted!\nEnd of game!\n\n");
}

// The game's own lines on its error output.
std::vector<std::string> game_lines(const std::string& error_output) {
    std::vector<std::string> said;
    for (const std::string& line : lines_of(error_output))
        if (line.rfind("quarvelin:", 0) == 0) said.push_back(line);
    return said;
}

struct UnwritableLog {
    const char* name;
    void (*prepare)(const harness::RunFolder& run);
    const char* reason;
};

void PrintTo(const UnwritableLog& c, std::ostream* out) { *out << c.name; }

class GameLogThatCannotBeWritten : public GameTest<::testing::TestWithParam<UnwritableLog>> {};

// Two games are played; the log's trouble is told once, and each game is
// played to its box all the same.
TEST_P(GameLogThatCannotBeWritten, IsReportedOnceAndTheGamesArePlayed) {
    GetParam().prepare(run_);
    start_at_main_menu();
    for (int round = 0; round < 2; round++) {
        wait_for_main_menu();
        start_level_1();
        wait_for_time_counter();
        give_up_level();
    }
    EXPECT_EQ(quit_from_main_menu(), 0);
    const std::vector<std::string> said = game_lines(game().error_output());
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("games.txt"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(GetParam().reason), std::string::npos) << said[0];
}

INSTANTIATE_TEST_SUITE_P(
    , GameLogThatCannotBeWritten,
    ::testing::Values(
        // Every write fails as on a full disk.
        UnwritableLog{"DiskFull", [](const harness::RunFolder& run) {
                          std::filesystem::create_symlink("/dev/full", run.file(kLogName));
                      }, "No space left on device"},
        UnwritableLog{"FolderInItsPlace", [](const harness::RunFolder& run) {
                          std::filesystem::create_directory(run.file(kLogName));
                      }, "Is a directory"}),
    [](const ::testing::TestParamInfo<UnwritableLog>& info) { return std::string(info.param.name); });

// The run folder in the hands of a player of the machine's: what the
// player's own permissions hide from the player root would see.  Tests run
// as root hand it to a user made for the test and start the game as that
// user; a user running the tests is such a player already, and keeps it.
class PlayerOfTheFolder {
public:
    explicit PlayerOfTheFolder(const harness::RunFolder& run) : run_(run) {
        if (geteuid() != 0) return;
        player_.emplace();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(run.path()))
            hand_over(entry.path().string());
        hand_over(run.path());
    }
    // The folder readable again, for its removal.
    ~PlayerOfTheFolder() { chmod(run_.path().c_str(), 0700); }
    PlayerOfTheFolder(const PlayerOfTheFolder&) = delete;
    PlayerOfTheFolder& operator=(const PlayerOfTheFolder&) = delete;

    harness::LaunchOptions launch_options() const {
        if (!player_) return {};
        const Owner owner = player_->owner();
        return {{"setpriv", "--reuid=" + std::to_string(owner.uid), "--regid=" + std::to_string(owner.gid),
                 "--clear-groups", "--"},
                {}};
    }

private:
    void hand_over(const std::string& path) const {
        if (lchown(path.c_str(), player_->owner().uid, player_->owner().gid) != 0)
            throw std::runtime_error("lchown " + path + ": " + std::strerror(errno));
    }

    const harness::RunFolder& run_;
    std::optional<OtherUser> player_;
};

// A second game in the folder of a running one would mix their records and
// write stale settings over the first one's: it is refused before it opens
// a window, also where the player may write in the folder but not read it.
// The first game's end, even a killed one, frees the folder.
struct SharedFolder {
    const char* name;
    bool played_by_its_owner;  // else by the one running the tests
    mode_t mode;
};

class OneGamePerFolder : public GameTest<::testing::TestWithParam<SharedFolder>> {};

TEST_P(OneGamePerFolder, ASecondGameIsRefusedWhileTheFirstRuns) {
    // Between the two games no other client would be left, and the X server
    // would reset, refusing connections for a moment.
    const harness::XClient keeps_the_server_up(x_.display_name());
    put_good_pack();
    std::optional<PlayerOfTheFolder> player;
    harness::LaunchOptions options;
    if (GetParam().played_by_its_owner) {
        player.emplace(run_);
        options = player->launch_options();
    }
    chmod(run_.path().c_str(), GetParam().mode);
    start_at_main_menu(options);
    const auto start_another = [&] {
        harness::SpawnOptions spawn;
        spawn.working_dir = run_.path();
        spawn.env = {{"DISPLAY", x_.display_name()}, {"HOME", run_.home()}};
        spawn.stderr_path = run_.file("second.log");
        std::vector<std::string> command = options.prefix;
        command.insert(command.end(), {kGame, "--scale", "1"});
        return std::make_unique<harness::ChildProcess>(command, spawn);
    };
    const std::optional<harness::Ending> refused = start_another()->wait_for(harness::kPatience);
    ASSERT_TRUE(refused) << "the second game did not end";
    EXPECT_EQ(refused->describe(), "exit code 4");
    const std::vector<std::string> said = game_lines(run_.read("second.log"));
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("another game is running in " + run_.path()), std::string::npos) << said[0];

    game().send_signal(SIGKILL);
    EXPECT_THROW(game().wait_for_exit(), std::runtime_error);  // it died of the signal
    game_.reset();
    start_at_main_menu(options);  // the folder is free again
    EXPECT_EQ(quit_from_main_menu(), 0);
}

INSTANTIATE_TEST_SUITE_P(, OneGamePerFolder,
                         ::testing::Values(SharedFolder{"ReadableFolder", false, 0700},
                                           SharedFolder{"FolderThatCannotBeRead", true, 0300}),
                         [](const ::testing::TestParamInfo<SharedFolder>& info) { return std::string(info.param.name); });

// A log the player may write but not read: the game cannot see whether it
// ends in the middle of a line, so a record starts on a line of its own,
// at the cost of an empty line where the log did end whole.
struct LogEnd {
    const char* name;
    std::string earlier;
};

class LogThatCannotBeRead : public GameTest<::testing::TestWithParam<LogEnd>> {};

TEST_P(LogThatCannotBeRead, NeverGetsARecordGluedOntoALine) {
    put_good_pack();
    run_.write(kLogName, GetParam().earlier);
    const PlayerOfTheFolder player(run_);
    chmod(run_.file(kLogName).c_str(), 0200);
    start_at_main_menu(player.launch_options());
    start_level_1();
    wait_for_time_counter();
    give_up_level();
    EXPECT_EQ(quit_from_main_menu(), 0);
    chmod(run_.file(kLogName).c_str(), 0600);  // for the test to read, when a user runs it
    EXPECT_EQ(run_.read(kLogName),
              GetParam().earlier + "\nLevel 1\nPoints at end: 0\nGame aborted!\nEnd of game!\n\n");
}

INSTANTIATE_TEST_SUITE_P(, LogThatCannotBeRead,
                         ::testing::Values(LogEnd{"CutShort", "Level 1\nPoin"},
                                           LogEnd{"EndingWhole", "Level 1\nPoints at end: 12\nEnd of game!\n\n"}),
                         [](const ::testing::TestParamInfo<LogEnd>& info) { return std::string(info.param.name); });

// A working folder the game cannot write to.  Root writes anywhere, so when
// the tests run as root the game runs as nobody.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const harness::RunFolder& run) : path_(run.path()) {
        // The sound capture stays writable, so the game sounds as always.
        run.write("audio.raw", "");
        chmod(run.audio_capture().c_str(), 0666);
        chmod(path_.c_str(), 0555);
    }
    ~ReadOnlyFolder() { chmod(path_.c_str(), 0700); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    harness::LaunchOptions launch_options() const {
        if (geteuid() != 0) return {};
        return {{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, {}};
    }

private:
    std::string path_;
};

// Without its log the game is played to its end all the same: the box of a
// lost game shows the score that the score counter shows.
TEST_F(GamePlay, AGameIsPlayedToItsEndWhenTheLogCannotBeWritten) {
    put_good_pack();
    ReadOnlyFolder read_only(run_);
    start_at_main_menu(read_only.launch_options());
    start_level_1();
    press_until({kDropKey, 300ms, 90s}, shows_message_panel, "a message box");
    std::optional<int> score;
    wait_for(
        [&](const harness::Image& shot) {
            score = counter_value(shot, kScoreCounter, 0, 300);
            return score && shows_message_box(shot, loss_box("You got stucked!", "You completed 0 levels", *score));
        },
        "the whole box of a game lost with the score of the score counter");
    press("Return");
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_FALSE(run_.exists(kLogName)) << "the folder was not read-only for the game";
}

// The close button ends the game at once, without a box; the log is closed
// properly and the settings are saved.
class CloseButtonInAGame : public GamePlay {
protected:
    void expect_closed_cleanly() {
        EXPECT_EQ(quit_with_close_button(), 0);
        EXPECT_EQ(log_lines(), (Lines{"Level 1", "Points at end: 0", "End of game!", ""}));
        const harness::ConfigFile settings = saved_settings();
        EXPECT_TRUE(settings.has_section("SOUND"));
        EXPECT_TRUE(settings.has_section("CONTROLS"));
    }
};

TEST_F(CloseButtonInAGame, DuringALevelEndsTheGameWithoutABox) {
    start_at_main_menu();
    start_level_1();
    wait_for_time_counter();
    expect_closed_cleanly();
}

// The pause box closes, and the level ends as it does without the pause.
TEST_F(CloseButtonInAGame, DuringAPauseEndsTheGameWithoutABox) {
    start_at_main_menu();
    start_level_1();
    wait_for_time_counter();
    press("p");
    wait_for_box(kPausedBox);
    expect_closed_cleanly();
}

// The box closes, and the level it announced ends as soon as it starts.
TEST_F(CloseButtonInAGame, DuringTheAnnouncementEndsTheGameBeforeTheLevel) {
    start_at_main_menu();
    choose(kPlay);
    wait_for_box(kLevel1Announcement);
    expect_closed_cleanly();
}

}  // namespace
}  // namespace window_tests
