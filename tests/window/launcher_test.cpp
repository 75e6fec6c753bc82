// SPDX-License-Identifier: GPL-3.0-or-later
// The installed game, started as a player starts it: the quarvelin command
// of an install staged in a folder (DESTDIR), in a private HOME.  It keeps
// the game log in the data folder and the settings in the config folder,
// both private to the player.
#include "game_test.h"
#include "sound_watch.h"
#include "unusable_display.h"

#include "harness/child_process.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace window_tests {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A game's lines in the log, which ends each game with an empty line.
const Lines kAbortedGameLog = {"Level 1", "Points at end: 0", "Game aborted!", "End of game!", ""};

// The XDG variables of whoever runs the tests must not count.
const harness::LaunchOptions kNoXdgFolders{{"env", "-u", "XDG_DATA_HOME", "-u", "XDG_CONFIG_HOME"}, {}};

int mode_of(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

std::string link_target(const std::string& path) {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? "(no link)" : target.string();
}

class Launcher : public GameTest<> {
protected:
    // One install for the whole suite, as `cmake --install` stages it.
    static void SetUpTestSuite() {
        stage_ = std::make_unique<harness::RunFolder>();
        harness::SpawnOptions spawn;
        spawn.env = {{"DESTDIR", stage_->path()}};
        spawn.stderr_path = stage_->file("install-errors.log");
        harness::run_to_completion({QUARVELIN_CMAKE, "--install", QUARVELIN_BUILD_DIR, "--prefix", "/usr"}, spawn);
    }
    static void TearDownTestSuite() { stage_.reset(); }

    static std::string installed(const std::string& path) { return stage_->path() + "/usr/" + path; }
    std::string data_folder() const { return run_.home() + "/.local/share/quarvelin"; }
    std::string config_folder() const { return run_.home() + "/.config/quarvelin"; }

    void start_installed_at_main_menu() {
        game_ = std::make_unique<harness::Game>(x_, run_, installed("games/quarvelin"), kNoXdgFolders);
        to_main_menu();
    }

    // A level started and given up with Esc; the music is listened for
    // meanwhile.  Returns what was heard.
    Heard play_and_give_up() {
        start_level_1();
        wait_for_time_counter();
        SoundWatch sound(run_.audio_capture());
        const Heard heard = sound.wait_for_sound();
        give_up_level();
        EXPECT_EQ(quit_from_main_menu(), 0);
        return heard;
    }

    Lines log_in_data_folder() const { return lines_of(harness::read_file(data_folder() + "/" + kLogName)); }
    harness::ConfigFile settings_in_config_folder() const {
        return harness::ConfigFile::parse(harness::read_file(config_folder() + "/" + kSettingsName));
    }

    static std::unique_ptr<harness::RunFolder> stage_;
};

std::unique_ptr<harness::RunFolder> Launcher::stage_;

TEST_F(Launcher, KeepsTheLogAndTheSettingsInThePlayersFoldersFromOneStartToTheNext) {
    start_installed_at_main_menu();
    EXPECT_GT(play_and_give_up().loudest, kSilenceTolerance) << "no music in the installed game";

    for (const std::string folder : {"/.local", "/.local/share", "/.local/share/quarvelin", "/.config",
                                     "/.config/quarvelin"})
        EXPECT_EQ(mode_of(run_.home() + folder), 0700) << "the mode of ~" << folder;
    EXPECT_EQ(link_target(data_folder() + "/data.dat"), installed("share/games/quarvelin/data.dat"));
    EXPECT_EQ(link_target(data_folder() + "/allegro.cfg"), config_folder() + "/allegro.cfg");
    EXPECT_EQ(log_in_data_folder(), kAbortedGameLog);
    ASSERT_TRUE(settings_in_config_folder().has_section("SOUND")) << "no settings written at exit";
    EXPECT_FALSE(run_.exists(kLogName) || run_.exists(kSettingsName)) << "files left in the starting folder";

    // A setting changed between starts is read through the link and kept.
    harness::write_file(config_folder() + "/" + kSettingsName, "[SOUND]\nmusic_vol = 7\n");
    start_installed_at_main_menu();
    EXPECT_GT(play_and_give_up().loudest, kSilenceTolerance) << "no music at volume 7";
    EXPECT_EQ(settings_in_config_folder().value("SOUND", "music_vol"), "7");
    Lines both_games = kAbortedGameLog;
    both_games.insert(both_games.end(), kAbortedGameLog.begin(), kAbortedGameLog.end());
    EXPECT_EQ(log_in_data_folder(), both_games);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(config_folder() + "/" + kSettingsName)));
}

// Runs the installed command to its end without a window.
struct CommandRun {
    harness::Ending ending;
    std::string out, err;
};

class LauncherWithoutAWindow : public Launcher {
protected:
    CommandRun run_command(const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& env) {
        harness::SpawnOptions spawn;
        spawn.working_dir = run_.path();
        spawn.env = {{"HOME", run_.home()}};
        spawn.stdout_path = run_.file("out.log");
        spawn.stderr_path = run_.file("err.log");
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "XDG_DATA_HOME", "-u", "XDG_CONFIG_HOME"};
        for (const auto& [name, value] : env) argv.push_back(name + "=" + value);
        argv.push_back(installed("games/quarvelin"));
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        harness::ChildProcess command(argv, spawn);
        const auto ending = command.wait_for(harness::kPatience);
        if (!ending) throw std::runtime_error("the quarvelin command did not end");
        return {*ending, run_.read("out.log"), run_.read("err.log")};
    }
};

TEST_F(LauncherWithoutAWindow, AnswersHelpAndVersionWithoutADisplay) {
    const CommandRun version = run_command({"--version"}, {});
    EXPECT_EQ(version.ending.describe(), "exit code 0");
    EXPECT_EQ(version.out, "quarvelin 0.5\n");
    const CommandRun help = run_command({"--help"}, {});
    EXPECT_EQ(help.ending.describe(), "exit code 0");
    EXPECT_NE(help.out.find("Usage: quarvelin"), std::string::npos) << help.out;
    EXPECT_FALSE(fs::exists(run_.home() + "/.local")) << "--help made folders";
}

TEST_F(LauncherWithoutAWindow, SaysInOneLineThatThereIsNoDisplay) {
    const CommandRun run = run_command({}, {});
    EXPECT_NE(run.ending.describe(), "exit code 0");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("DISPLAY is not set"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(run_.home() + "/.local")) << "folders made without a display";
}

// The launcher reads the game's options itself, so that a mistake is
// answered before it looks for the display or makes a folder.  Lines it
// accepts get as far as the missing display (a scale out of 1 to 4 is the
// program's to note, not the launcher's to refuse).
TEST_F(LauncherWithoutAWindow, ChecksTheGamesOptionsBeforeLookingForTheDisplay) {
    for (const Lines& accepted : {Lines{"--scale", "2"}, Lines{"--scale=auto", "--window"},
                                  Lines{"--fullscreen", "--scale", "7"}}) {
        const CommandRun run = run_command(accepted, {});
        EXPECT_EQ(run.ending.describe(), "exit code 1") << accepted[0] << "\n" << run.err;
        EXPECT_NE(run.err.find("DISPLAY is not set"), std::string::npos) << run.err;
    }
    for (const Lines& refused : {Lines{"--windowed"}, Lines{"--scale", "x"}, Lines{"--window", "--scale"}}) {
        const CommandRun run = run_command(refused, {});
        EXPECT_EQ(run.ending.describe(), "exit code 2") << refused[0] << "\n" << run.err;
        EXPECT_NE(run.err.find("Usage: quarvelin"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(run_.home() + "/.local")) << "folders made without a display";
}

// An absolute XDG folder is used; a relative one is ignored for the
// default, as the XDG rules say.  Nobody listens on the display named, so
// the game ends at once, after the launcher has made its folders.
TEST_F(LauncherWithoutAWindow, UsesAbsoluteXdgFoldersAndIgnoresRelativeOnes) {
    const UnusableDisplay nobody(UnusableDisplay::Kind::kNobodyListens);
    const std::string own_data = run_.file("own-data"), own_config = run_.file("own-config");
    run_command({}, {{"DISPLAY", nobody.name()}, {"XDG_DATA_HOME", own_data}, {"XDG_CONFIG_HOME", own_config}});
    EXPECT_EQ(mode_of(own_data + "/quarvelin"), 0700);
    EXPECT_EQ(link_target(own_data + "/quarvelin/allegro.cfg"), own_config + "/quarvelin/allegro.cfg");

    run_command({}, {{"DISPLAY", nobody.name()}, {"XDG_DATA_HOME", "relative-data"},
                     {"XDG_CONFIG_HOME", "relative-config"}});
    EXPECT_FALSE(fs::exists(run_.file("relative-data")) || fs::exists(run_.file("relative-config")));
    EXPECT_EQ(mode_of(data_folder()), 0700);
    EXPECT_EQ(link_target(data_folder() + "/allegro.cfg"), config_folder() + "/allegro.cfg");
}

}  // namespace
}  // namespace window_tests
