// SPDX-License-Identifier: GPL-3.0-or-later
// The installed game, started as a player starts it: the quarvelin command
// of an install staged in a folder (DESTDIR), in a private HOME.  It keeps
// the game log in the data folder and the settings in the config folder,
// both private to the player, and refuses folders and links that are not
// the player's own, which a test prepares as another user of the machine.
#include "game_test.h"
#include "other_user.h"
#include "sound_watch.h"
#include "unusable_display.h"

#include "harness/child_process.h"
#include "package_version.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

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

    void start_installed_at_main_menu(const harness::LaunchOptions& options = kNoXdgFolders) {
        game_ = std::make_unique<harness::Game>(x_, run_, installed("games/quarvelin"), options);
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

// With XDG_CONFIG_HOME the same as XDG_DATA_HOME, the two folders are one:
// the settings are a plain file there beside the log, with no link.  The
// link to itself that earlier launchers left there, which kept the settings
// from ever being saved, goes.
TEST_F(Launcher, KeepsTheSettingsBesideTheLogWhenBothXdgFoldersAreOne) {
    const std::string both = run_.file("xdg"), folder = both + "/quarvelin";
    const std::string settings = folder + "/" + kSettingsName;
    for (const std::string& made : {both, folder}) fs::create_directory(made, run_.path());
    fs::create_symlink(settings, settings);
    const harness::LaunchOptions one_folder{{}, {{"XDG_DATA_HOME", both}, {"XDG_CONFIG_HOME", both}}};

    start_installed_at_main_menu(one_folder);
    EXPECT_EQ(quit_from_main_menu(), 0);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(settings))) << "the settings are " << link_target(settings);
    EXPECT_TRUE(harness::ConfigFile::parse(harness::read_file(settings)).has_section("SOUND"))
        << "no settings written at exit";

    // Read from there at the next start, and written back whole at its exit.
    harness::write_file(settings, "[SOUND]\nmusic_vol = 7\n");
    start_installed_at_main_menu(one_folder);
    EXPECT_EQ(quit_from_main_menu(), 0);
    const auto saved = harness::ConfigFile::parse(harness::read_file(settings));
    EXPECT_EQ(saved.value("SOUND", "music_vol"), "7");
    EXPECT_EQ(saved.value("CONTROLS", "left_key"), "10");
    EXPECT_EQ(link_target(folder + "/data.dat"), installed("share/games/quarvelin/data.dat"));
}

// Runs the installed command to its end without a window.
struct CommandRun {
    harness::Ending ending;
    std::string out, err;
};

class LauncherWithoutAWindow : public Launcher {
protected:
    CommandRun run_command(const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& env,
                           const std::string& started = installed("games/quarvelin")) {
        harness::SpawnOptions spawn;
        spawn.working_dir = run_.path();
        spawn.env = {{"HOME", run_.home()}};
        spawn.stdout_path = run_.file("out.log");
        spawn.stderr_path = run_.file("err.log");
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "XDG_DATA_HOME", "-u", "XDG_CONFIG_HOME"};
        for (const auto& [name, value] : env) argv.push_back(name + "=" + value);
        argv.push_back(started);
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
    EXPECT_EQ(version.out, "quarvelin " QUARVELIN_PACKAGE_VERSION "\n");
    const CommandRun help = run_command({"--help"}, {});
    EXPECT_EQ(help.ending.describe(), "exit code 0");
    EXPECT_NE(help.out.find("Usage: quarvelin"), std::string::npos) << help.out;
    EXPECT_FALSE(fs::exists(run_.home() + "/.local")) << "--help made folders";
}

// The options are the program's: the command shows the program's own help,
// version and complaints, word for word, and keeps no text of its own.
TEST_F(LauncherWithoutAWindow, AnswersInTheProgramsOwnWords) {
    const std::string program = installed("lib/games/quarvelin/quarvelin");
    for (const Lines& asked : {Lines{"--help"}, Lines{"-h", "--scale", "x"}, Lines{"--version"},
                               Lines{"--window", "--windowed"}}) {
        const CommandRun from_command = run_command(asked, {});
        const CommandRun from_program = run_command(asked, {}, program);
        EXPECT_EQ(from_command.out, from_program.out) << asked[0];
        EXPECT_EQ(from_command.err, from_program.err) << asked[0];
        EXPECT_EQ(from_command.ending.describe(), from_program.ending.describe()) << asked[0];
    }
}

TEST_F(LauncherWithoutAWindow, SaysInOneLineThatThereIsNoDisplay) {
    const CommandRun run = run_command({}, {});
    EXPECT_NE(run.ending.describe(), "exit code 0");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("DISPLAY is not set"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(run_.home() + "/.local")) << "folders made without a display";
}

// The launcher has the program check the options first, so that a mistake
// is answered before it looks for the display or makes a folder.  Lines the
// program accepts get as far as the missing display (a scale out of 1 to 4
// is only noted once the game starts).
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

// A wrong word is shown safe to print: what would clear the terminal or
// reorder its line is escaped.
TEST_F(LauncherWithoutAWindow, QuotesAWrongWordSafeToPrint) {
    const CommandRun run = run_command({"--\x1b[2J\xe2\x80\xae"}, {});
    EXPECT_EQ(run.ending.describe(), "exit code 2") << run.err;
    EXPECT_NE(run.err.find("quarvelin: unknown option '--\\x1B[2J\\u202E'\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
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

// ---------------------------------------------------------------------------
// Folders that are not the player's own.

// A folder of the test's own in which a case lays out folders, files and
// links, each with the owner and mode the case gives.  Every case finds
// there the other user's folder `theirs` with a log and a settings file of
// theirs: private, but, as a home folder often is, open to pass through to
// a name one knows, so that a player sees whose its files are as root
// does.  Giving a name to another user takes root's power, and
// so does looking into and removing what is theirs: all of it is done as
// root, through sudo when the tests run as a user.
class Scene {
public:
    Scene(std::string root, Owner player, const OtherUser& other)
        : root_(std::move(root)), player_(player), other_(other.owner()), other_name_(other.name()) {
        fs::create_directory(root_);
        folder("theirs", 0711, other_);
        file("theirs/log", "their games\n", other_);
        file("theirs/settings", "[SOUND]\nmusic_vol = 9\n", other_);
    }
    ~Scene() {
        try {
            harness::run_as_root({"rm", "-rf", "--", root_, staged()});
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::string path(const std::string& name) const { return root_ + "/" + name; }
    Owner player() const { return player_; }
    Owner other() const { return other_; }
    const std::string& other_name() const { return other_name_; }

    void folder(const std::string& name, mode_t mode, Owner owner) const {
        harness::run_as_root({"install", "-d", "-m", octal(mode), "-o", std::to_string(owner.uid), "-g",
                              std::to_string(owner.gid), path(name)});
    }
    void file(const std::string& name, const std::string& content, Owner owner) const {
        harness::write_file(staged(), content);
        harness::run_as_root({"install", "-m", "644", "-o", std::to_string(owner.uid), "-g",
                              std::to_string(owner.gid), staged(), path(name)});
    }
    // A link to `target`, a name of the scene.
    void link(const std::string& name, const std::string& target, Owner owner) const {
        harness::run_as_root({"ln", "-s", path(target), path(name)});
        harness::run_as_root({"chown", "-h", std::to_string(owner.uid) + ":" + std::to_string(owner.gid), path(name)});
    }
    // An XDG folder `name` holding a quarvelin folder as the launcher makes
    // it: the player's, private.
    void players_folder(const std::string& name) const {
        folder(name, 0755, player_);
        folder(name + "/quarvelin", 0700, player_);
    }

    // Everything in the scene, an entry a line: its name, mode, owner and
    // group, its type, and a link's target or a file's content.
    std::string listing() const {
        return harness::run_as_root({"find", root_, "-mindepth", "1", "-printf", "%P %m %U:%G %y %l = ", "(",
                                     "-type", "f", "-exec", "cat", "{}", ";", "-o", "-true", ")", "-printf", "\n"});
    }

private:
    static std::string octal(mode_t mode) {
        std::ostringstream digits;
        digits << std::oct << mode;
        return digits.str();
    }
    // Where a file's content waits for `install` to give it to its owner.
    std::string staged() const { return root_ + ".staged"; }

    std::string root_;
    Owner player_, other_;
    std::string other_name_;
};

// The XDG folders of a case, and what the launcher's one line must name.
struct Refusal {
    std::string xdg_data, xdg_config;  // empty: a folder of the player's outside the scene
    std::string named, reason;
};

struct RefusalCase {
    const char* situation;
    std::function<Refusal(const Scene&)> prepare;
};

const RefusalCase kRefusals[] = {
    {"another user made the game folder first, private, with links to their files",
     [](const Scene& s) {
         s.folder("shared", 01777, s.player());
         s.folder("shared/quarvelin", 0700, s.other());
         s.link("shared/quarvelin/games.txt", "theirs/log", s.other());
         s.link("shared/quarvelin/allegro.cfg", "theirs/settings", s.other());
         return Refusal{s.path("shared"), "", "the game folder " + s.path("shared/quarvelin"),
                        "it belongs to " + s.other_name() + ", not to you"};
     }},
    {"the game folder would be made in another user's private folder",
     [](const Scene& s) {
         return Refusal{s.path("theirs"), "", "the game folder " + s.path("theirs/quarvelin"),
                        "the folder " + s.path("theirs") + " above it belongs to " + s.other_name()};
     }},
    {"the game folder would be made in another user's folder that nobody else may enter",
     [](const Scene& s) {
         s.folder("closed", 0700, s.other());
         return Refusal{s.path("closed"), "", "the game folder " + s.path("closed/quarvelin"),
                        "the folder " + s.path("closed") + " above it belongs to " + s.other_name() +
                            ", not to you or root"};
     }},
    {"another user made the settings folder first, with their settings",
     [](const Scene& s) {
         s.folder("shared", 01777, s.player());
         s.folder("shared/quarvelin", 0755, s.other());
         s.link("shared/quarvelin/allegro.cfg", "theirs/settings", s.other());
         return Refusal{"", s.path("shared"), "the settings folder " + s.path("shared/quarvelin"),
                        "it belongs to " + s.other_name() + ", not to you"};
     }},
    {"anyone may write in the game folder",
     [](const Scene& s) {
         s.folder("data", 0755, s.player());
         s.folder("data/quarvelin", 0777, s.player());
         return Refusal{s.path("data"), "", "the game folder " + s.path("data/quarvelin"), "anyone may write in it"};
     }},
    {"another user's group may write in the game folder",
     [](const Scene& s) {
         s.folder("data", 0755, s.player());
         s.folder("data/quarvelin", 0770, {s.player().uid, s.other().gid});
         return Refusal{s.path("data"), "", "the game folder " + s.path("data/quarvelin"),
                        "the group " + s.other_name() + " may write in it"};
     }},
    {"anyone may write in the settings folder, sticky as it is",
     [](const Scene& s) {
         s.folder("config", 0755, s.player());
         s.folder("config/quarvelin", 01777, s.player());
         return Refusal{"", s.path("config"), "the settings folder " + s.path("config/quarvelin"),
                        "anyone may write in it"};
     }},
    {"the game folder's data.dat is another user's link to their file",
     [](const Scene& s) {
         s.players_folder("data");
         s.link("data/quarvelin/data.dat", "theirs/log", s.other());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/data.dat"), "it links to " + s.path("theirs/log")};
     }},
    {"the game folder's allegro.cfg is a link left there to another user's file",
     [](const Scene& s) {
         s.players_folder("data");
         s.link("data/quarvelin/allegro.cfg", "theirs/settings", s.player());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/allegro.cfg"),
                        "it links to " + s.path("theirs/settings")};
     }},
    {"the game folder's games.txt is another user's link to their log",
     [](const Scene& s) {
         s.players_folder("data");
         s.link("data/quarvelin/games.txt", "theirs/log", s.other());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/games.txt"),
                        "it belongs to " + s.other_name() + ", not to you"};
     }},
    {"the XDG data folder is a link to another user's folder",
     [](const Scene& s) {
         s.folder("their-share", 0755, s.other());
         s.link("share", "their-share", s.player());
         return Refusal{s.path("share"), "", "the game folder " + s.path("share/quarvelin"),
                        "the folder " + s.path("their-share") + " above it belongs to " + s.other_name()};
     }},
    {"the game folder is another user's link, in a sticky folder, to a folder of the player's",
     [](const Scene& s) {
         s.folder("data", 01777, s.player());
         s.folder("mine", 0700, s.player());
         s.link("data/quarvelin", "mine", s.other());
         return Refusal{s.path("data"), "", "the game folder " + s.path("data/quarvelin"),
                        "it is a link made by " + s.other_name()};
     }},
    {"a folder further up is another user's, anyone may write in it, and it is not sticky",
     [](const Scene& s) {
         s.folder("open", 0777, s.other());
         s.folder("open/mine", 0755, s.player());
         return Refusal{s.path("open/mine/share"), "", "the game folder " + s.path("open/mine/share/quarvelin"),
                        "the folder " + s.path("open") + " above it belongs to " + s.other_name() +
                            " and anyone may write in it (it is not sticky)"};
     }},
    // Links followed to what the game writes in the end.
    {"games.txt is the player's link to another user's log",
     [](const Scene& s) {
         s.players_folder("data");
         s.link("data/quarvelin/games.txt", "theirs/log", s.player());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/games.txt"),
                        "it leads to " + s.path("theirs/log") + ", which belongs to " + s.other_name() +
                            ", not to you"};
     }},
    {"the settings file is the player's link to another user's settings",
     [](const Scene& s) {
         s.players_folder("config");
         s.link("config/quarvelin/allegro.cfg", "theirs/settings", s.player());
         return Refusal{"", s.path("config"), s.path("config/quarvelin/allegro.cfg"),
                        "it leads to " + s.path("theirs/settings") + ", which belongs to " + s.other_name()};
     }},
    {"the two folders are one, and the settings file there is the player's link to another user's settings",
     [](const Scene& s) {
         s.players_folder("both");
         s.link("both/quarvelin/allegro.cfg", "theirs/settings", s.player());
         return Refusal{s.path("both"), s.path("both"), s.path("both/quarvelin/allegro.cfg"),
                        "it links to " + s.path("theirs/settings") + ", but the settings belong in this very folder"};
     }},
    {"games.txt is the first of two links of the player's that end at another user's log",
     [](const Scene& s) {
         s.players_folder("data");
         s.link("data/games-link", "theirs/log", s.player());
         s.link("data/quarvelin/games.txt", "data/games-link", s.player());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/games.txt"),
                        "it leads to " + s.path("theirs/log") + ", which belongs to " + s.other_name()};
     }},
    {"games.txt leads through another user's link to a log of the player's",
     [](const Scene& s) {
         s.players_folder("data");
         s.file("data/log", "my games\n", s.player());
         s.link("data/their-link", "data/log", s.other());
         s.link("data/quarvelin/games.txt", "data/their-link", s.player());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/games.txt"),
                        "the link " + s.path("data/their-link") + " on the way to it belongs to " + s.other_name() +
                            ", not to you"};
     }},
    {"games.txt leads through another user's link standing for a folder of the player's",
     [](const Scene& s) {
         s.players_folder("data");
         s.folder("logs", 0700, s.player());
         s.file("logs/games.txt", "my games\n", s.player());
         s.link("their-logs", "logs", s.other());
         s.link("data/quarvelin/games.txt", "their-logs/games.txt", s.player());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/games.txt"),
                        "the link " + s.path("their-logs") + " on the way to it belongs to " + s.other_name() +
                            ", not to you or root"};
     }},
    {"games.txt is the player's link to a log of the player's in another user's folder anyone may write in",
     [](const Scene& s) {
         s.players_folder("data");
         s.folder("open", 0777, s.other());
         s.file("open/log", "my games\n", s.player());
         s.link("data/quarvelin/games.txt", "open/log", s.player());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/games.txt"),
                        "anyone may write in the folder " + s.path("open") + " holding " + s.path("open/log") +
                            " (it is not sticky)"};
     }},
    {"the settings file is the player's link to settings yet to be made in another user's folder",
     [](const Scene& s) {
         s.players_folder("config");
         s.link("config/quarvelin/allegro.cfg", "theirs/new-settings", s.player());
         return Refusal{"", s.path("config"), s.path("config/quarvelin/allegro.cfg"),
                        "the folder " + s.path("theirs") + " above " + s.path("theirs/new-settings") +
                            " belongs to " + s.other_name() + ", not to you or root"};
     }},
    {"games.txt leads into a loop of the player's links",
     [](const Scene& s) {
         s.players_folder("data");
         s.link("data/one", "data/two", s.player());
         s.link("data/two", "data/one", s.player());
         s.link("data/quarvelin/games.txt", "data/one", s.player());
         return Refusal{s.path("data"), "", s.path("data/quarvelin/games.txt"), "it leads through more than 40 links"};
     }},
    {"settings in the game folder and in the settings folder both",
     [](const Scene& s) {
         s.players_folder("data");
         s.players_folder("config");
         s.file("data/quarvelin/allegro.cfg", "[SOUND]\nmusic_vol = 1\n", s.player());
         s.file("config/quarvelin/allegro.cfg", "[SOUND]\nmusic_vol = 2\n", s.player());
         return Refusal{s.path("data"), s.path("config"), s.path("data/quarvelin/allegro.cfg"),
                        "it holds settings, and so does " + s.path("config/quarvelin/allegro.cfg")};
     }},
};

// Each case: exit 1 with one line naming what is refused and why, the game
// not started (it would say more, on a display nobody listens on, and end
// with 255), and nothing in the scene changed.
TEST_F(LauncherWithoutAWindow, RefusesFoldersAndLinksThatAreNotThePlayersOwn) {
    const OtherUser other;
    const Owner player{getuid(), getgid()};
    const UnusableDisplay nobody(UnusableDisplay::Kind::kNobodyListens);
    int number = 0;
    for (const RefusalCase& refusal : kRefusals) {
        SCOPED_TRACE(refusal.situation);
        const std::string own = run_.file("own-" + std::to_string(++number));
        const Scene scene(run_.file("case-" + std::to_string(number)), player, other);
        const Refusal expected = refusal.prepare(scene);
        const std::string before = scene.listing();

        const CommandRun run = run_command(
            {}, {{"DISPLAY", nobody.name()},
                 {"XDG_DATA_HOME", expected.xdg_data.empty() ? own + "/data" : expected.xdg_data},
                 {"XDG_CONFIG_HOME", expected.xdg_config.empty() ? own + "/config" : expected.xdg_config}});
        EXPECT_EQ(run.ending.describe(), "exit code 1") << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("quarvelin: refusing " + expected.named + ": ", 0), 0) << run.err;
        EXPECT_NE(run.err.find(expected.reason), std::string::npos) << run.err;
        EXPECT_EQ(scene.listing(), before);
    }
}

// What the rules let through: a folder above that is another user's but
// sticky (as /tmp is root's), an XDG folder that is the player's own link,
// the player's settings left in the game folder, which move once to the
// settings folder, and a log that is the player's link, through that link
// of the player's to a folder, to the player's own file.
TEST_F(LauncherWithoutAWindow, LetsThroughWhatIsThePlayersOwn) {
    const OtherUser other;
    const Scene scene(run_.file("scene"), {getuid(), getgid()}, other);
    scene.folder("sticky", 01777, other.owner());
    scene.folder("sticky/mine", 0700, scene.player());
    scene.folder("sticky/mine/data", 0700, scene.player());
    scene.folder("sticky/mine/data/quarvelin", 0700, scene.player());
    scene.file("sticky/mine/data/quarvelin/allegro.cfg", "[SOUND]\nmusic_vol = 3\n", scene.player());
    scene.folder("real-config", 0700, scene.player());
    scene.link("config", "real-config", scene.player());
    scene.folder("real-config/logs", 0700, scene.player());
    scene.file("real-config/logs/games.txt", "my games\n", scene.player());
    scene.link("sticky/mine/data/quarvelin/games.txt", "config/logs/games.txt", scene.player());
    const std::string data = scene.path("sticky/mine/data/quarvelin");
    const std::string config = scene.path("config/quarvelin");

    const UnusableDisplay nobody(UnusableDisplay::Kind::kNobodyListens);
    const CommandRun run = run_command({}, {{"DISPLAY", nobody.name()},
                                            {"XDG_DATA_HOME", scene.path("sticky/mine/data")},
                                            {"XDG_CONFIG_HOME", scene.path("config")}});
    EXPECT_EQ(run.err.find("quarvelin: refusing"), std::string::npos) << run.err;
    EXPECT_EQ(link_target(data + "/" + kSettingsName), config + "/" + kSettingsName);
    EXPECT_EQ(link_target(data + "/data.dat"), installed("share/games/quarvelin/data.dat"));
    EXPECT_EQ(harness::read_file(scene.path("real-config/quarvelin/") + kSettingsName), "[SOUND]\nmusic_vol = 3\n");
    EXPECT_EQ(mode_of(scene.path("real-config/quarvelin")), 0700);
}

}  // namespace
}  // namespace window_tests
