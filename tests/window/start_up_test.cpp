// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the game: its window, and every start that cannot go on (no
// display, a display that refuses it) ending with one line and exit 255.
#include "game_test.h"

#include "harness/child_process.h"
#include "harness/run_folder.h"
#include "unusable_display.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace window_tests {
namespace {

using StartUp = GameTest<>;

// start() waits for a window titled exactly "Quarvelin 0.5" and fails,
// naming the titles it saw, when none appears.
TEST_F(StartUp, WindowOfTheGameIs640x480AndClosesCleanly) {
    const harness::Size size = start().size();
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
    EXPECT_EQ(quit_with_close_button(), 0);
}

// A machine without a sound card: the game says so in one line of its own
// and plays on, and the sound library's own complaints stay off the error
// output.
TEST_F(StartUp, WithoutASoundCardSaysSoOnceAndPlaysSilent) {
    harness::write_file(run_.home() + "/.asoundrc", "pcm.!default { type hw card 9 }\nctl.!default { type hw card 9 }\n");
    start_at_main_menu();
    EXPECT_EQ(quit_from_main_menu(), 0);
    std::vector<std::string> game_said, alsa_said;
    for (const std::string& line : lines_of(game().error_output())) {
        if (line.rfind("quarvelin:", 0) == 0) game_said.push_back(line);
        if (line.rfind("ALSA lib", 0) == 0) alsa_said.push_back(line);
    }
    EXPECT_EQ(game_said, std::vector<std::string>{"quarvelin: no sound device could be opened; the game plays silent"});
    EXPECT_EQ(alsa_said, std::vector<std::string>{});
}

// The programs started by `parent`, by their process ids.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (name) state ppid ...": the name may hold anything, so read after its last ')'.
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat)) continue;  // ended meanwhile
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) continue;
        std::istringstream rest(stat.substr(name_end + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
    }
    return children;
}

// What a process was started with, word by word.
std::vector<std::string> command_line_of(pid_t pid) {
    const std::string words = harness::read_file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> split;
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t end = words.find('\0', at);
        split.push_back(words.substr(at, end - at));
        at = end == std::string::npos ? words.size() : end + 1;
    }
    return split;
}

// A display that works, on which the game's window cannot be made (the X
// library makes it no image): a player who started the game from the
// desktop reads why in Allegro's message box, xmessage, which the game waits
// on; the error output has its one line, and the game ends with 255 once the
// box is closed.
TEST_F(StartUp, AWindowThatCannotBeOpenedIsExplainedInAMessageBox) {
    put_good_pack();
    harness::SpawnOptions spawn;
    spawn.working_dir = run_.path();
    spawn.env = {{"DISPLAY", x_.display_name()}, {"HOME", run_.home()}, {"LD_PRELOAD", NO_WINDOW_IMAGE}};
    const std::string out_path = run_.file("out.log"), err_path = run_.file("err.log");
    spawn.stdout_path = out_path;
    spawn.stderr_path = err_path;
    harness::ChildProcess program({kGame, "--scale", "1"}, spawn);

    const harness::XClient client(x_.display_name());
    std::optional<harness::WindowId> box;
    const auto deadline = harness::Clock::now() + harness::kPatience;
    while (!box && harness::Clock::now() < deadline && !program.poll()) {
        for (const auto& window : client.titled_windows())
            if (window.title == "xmessage") box = window.id;
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(box) << "no message box came up; the error output holds: " << harness::read_file(err_path);

    std::vector<std::string> shown;
    for (pid_t child : children_of(program.pid()))
        if (command_line_of(child).front() == "xmessage") shown = command_line_of(child);
    ASSERT_FALSE(shown.empty()) << "the box is not the game's own";
    EXPECT_EQ(shown.back(), "Error setting 640x480x32 windowed gfx mode:\nCan not create XImage\n");

    // Return presses the box's only button, OK.
    client.give_focus(*box);
    harness::SpawnOptions xdotool;
    xdotool.env = {{"DISPLAY", x_.display_name()}};
    harness::run_to_completion({"xdotool", "key", "Return"}, xdotool);
    const std::optional<harness::Ending> ending = program.wait_for(harness::kPatience);
    ASSERT_TRUE(ending) << "the game did not end after its message box was closed";
    EXPECT_EQ(ending->describe(), "exit code 255");
    // The sound library's and xmessage's own complaints aside, the game says it once.
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(harness::read_file(err_path)))
        if (line.rfind("quarvelin:", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "quarvelin: cannot open a 640x480 window in 32-bit colour: Can not create XImage"});
    // Allegro writes the message on the standard output only when its box could not be shown.
    EXPECT_EQ(harness::read_file(out_path), "");
}

// The game with its address space held to a few megabytes, from less than
// Allegro needs to start to enough for the pack check and beyond: wherever
// memory runs out, the game says so in one line and ends with 255, never by
// a signal.  Where the limit lets it go further (how far depends on the
// machine's libraries), its window or message box is closed as a player
// closes it.
class LittleMemory : public GameTest<::testing::TestWithParam<int>> {};

TEST_P(LittleMemory, EndsWithOneLineAndNeverBySignal) {
    put_good_pack();
    harness::SpawnOptions spawn;
    spawn.working_dir = run_.path();
    spawn.env = {{"DISPLAY", x_.display_name()}, {"HOME", run_.home()}};
    const std::string err_path = run_.file("err.log");
    spawn.stderr_path = err_path;
    const std::string limit = "--as=" + std::to_string(GetParam() << 20);
    harness::ChildProcess program({"prlimit", limit, kGame, "--scale", "1"}, spawn);

    const harness::XClient client(x_.display_name());
    std::optional<harness::Ending> ending;
    const auto deadline = harness::Clock::now() + harness::kPatience;
    while (!(ending = program.poll()) && harness::Clock::now() < deadline) {
        for (const auto& window : client.titled_windows()) {
            try {
                if (window.title == harness::Game::kTitle) client.send_close_request(window.id);
                if (window.title == "xmessage") {
                    client.give_focus(window.id);
                    harness::SpawnOptions xdotool;
                    xdotool.env = {{"DISPLAY", x_.display_name()}};
                    harness::run_to_completion({"xdotool", "key", "Return"}, xdotool);
                }
            } catch (const std::runtime_error&) {
                // The window went away meanwhile: the game is ending.
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ending) ending = program.stop(SIGKILL);
    ASSERT_TRUE(ending->exited) << ending->describe() << "\n" << harness::read_file(err_path);
    if (ending->code == 0) return;  // enough memory to play
    EXPECT_EQ(ending->code, 255);
    std::vector<std::string> said;
    for (const std::string& line : lines_of(harness::read_file(err_path)))
        if (line.rfind("quarvelin:", 0) == 0) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("not enough memory"), std::string::npos) << said[0];
}

INSTANTIATE_TEST_SUITE_P(, LittleMemory, ::testing::Values(16, 20, 24, 28, 32, 36, 40, 44),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "MB";
                         });

// ---------------------------------------------------------------------------
// Start-up without a display the game can use.

// Every file and folder under `folder`, by its path inside it.
std::set<std::string> contents_of(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        found.insert(std::filesystem::relative(entry.path(), folder).string());
    return found;
}

enum class Display { kUnset, kNobodyListens, kRefusesTheGame };

struct NoUsableDisplay {
    const char* name;
    Display display;
};

void PrintTo(const NoUsableDisplay& c, std::ostream* out) { *out << c.name; }

class StartWithoutAUsableDisplay : public ::testing::TestWithParam<NoUsableDisplay> {
protected:
    static constexpr const char* kErrorOutput = "game-stderr.log";

    // Runs the game to its end, its DISPLAY set to `display` or, when that is
    // empty, unset.  A game that does not end in time fails the test.
    harness::Ending run_game(const std::string& display) {
        harness::SpawnOptions spawn;
        spawn.working_dir = run_.path();
        spawn.env = {{"HOME", run_.home()}};
        spawn.stderr_path = run_.file(kErrorOutput);
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", kGame};
        if (!display.empty()) argv = {"env", "DISPLAY=" + display, kGame};
        harness::ChildProcess game(argv, spawn);
        const std::optional<harness::Ending> ending = game.wait_for(harness::kPatience);
        if (!ending) throw std::runtime_error("the game did not end without a display");
        return *ending;
    }

    harness::RunFolder run_;
};

// The one line names the cause: the missing DISPLAY, the display that
// could not be used, and what that display's server said.
TEST_P(StartWithoutAUsableDisplay, EndsWithExit255AndOneLineNamingTheCauseAndWritesNothing) {
    run_.write(kPackName, good_pack_bytes());
    std::optional<UnusableDisplay> display;
    std::vector<std::string> cause;
    switch (GetParam().display) {
    case Display::kUnset:
        cause = {"DISPLAY is not set"};
        break;
    case Display::kNobodyListens:
        display.emplace(UnusableDisplay::Kind::kNobodyListens);
        cause = {"\"" + display->name() + "\""};
        break;
    case Display::kRefusesTheGame:
        display.emplace(UnusableDisplay::Kind::kRefusesEveryClient);
        cause = {"\"" + display->name() + "\"", UnusableDisplay::kRefusal};
        break;
    }
    const std::set<std::string> before = contents_of(run_.path());

    const harness::Ending ending = run_game(display ? display->name() : "");

    EXPECT_TRUE(ending.exited) << ending.describe();
    EXPECT_EQ(ending.code, 255);
    const std::vector<std::string> lines = lines_of(run_.read(kErrorOutput));
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("quarvelin: cannot ", 0), 0u) << lines[0];
    for (const std::string& words : cause) EXPECT_NE(lines[0].find(words), std::string::npos) << lines[0];
    std::set<std::string> expected = before;
    expected.insert(kErrorOutput);
    EXPECT_EQ(contents_of(run_.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(, StartWithoutAUsableDisplay,
                         ::testing::Values(NoUsableDisplay{"DisplayUnset", Display::kUnset},
                                           NoUsableDisplay{"NobodyListensOnTheDisplay", Display::kNobodyListens},
                                           NoUsableDisplay{"TheDisplayRefusesTheGame", Display::kRefusesTheGame}),
                         [](const ::testing::TestParamInfo<NoUsableDisplay>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The program's own command line, answered before anything starts: no
// display is needed and nothing is written.

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    const char* out;  // what the standard output holds; empty: nothing
    const char* err;  // what the error output holds; empty: nothing
};

void expect_holds(const std::string& text, const char* expected, const char* stream) {
    if (*expected)
        EXPECT_NE(text.find(expected), std::string::npos) << stream << ": " << text;
    else
        EXPECT_EQ(text, "") << stream;
}

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class ProgramCommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    harness::RunFolder run_;
};

TEST_P(ProgramCommandLine, IsAnsweredWithoutADisplay) {
    const std::set<std::string> before = contents_of(run_.path());
    harness::SpawnOptions spawn;
    spawn.working_dir = run_.path();
    spawn.env = {{"HOME", run_.home()}};
    const std::string out_path = run_.file("out.log"), err_path = run_.file("err.log");
    spawn.stdout_path = out_path;
    spawn.stderr_path = err_path;
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", kGame};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    harness::ChildProcess program(argv, spawn);
    const std::optional<harness::Ending> ending = program.wait_for(harness::kPatience);
    ASSERT_TRUE(ending) << "the program did not answer";
    EXPECT_EQ(ending->describe(), "exit code " + std::to_string(GetParam().exit_code));
    const std::string out = harness::read_file(out_path), err = harness::read_file(err_path);
    expect_holds(out, GetParam().out, "standard output");
    expect_holds(err, GetParam().err, "error output");
    std::set<std::string> expected = before;
    expected.insert({"out.log", "err.log"});
    EXPECT_EQ(contents_of(run_.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    , ProgramCommandLine,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "Usage: quarvelin [--scale N|auto]", ""},
        CommandLineCase{"Version", {"--scale", "2", "--version"}, 0, "quarvelin 0.5", ""},
        CommandLineCase{"UnknownOption", {"--fullscreen", "--big"}, 2, "",
                        "quarvelin: unknown option '--big'\nUsage: quarvelin"},
        CommandLineCase{"BadScale", {"--scale", "two"}, 2, "", "scale 'two' is not auto or a whole number"},
        CommandLineCase{"ScaleWithoutValue", {"--scale"}, 2, "", "needs a value"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_tests
