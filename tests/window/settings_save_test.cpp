// SPDX-License-Identifier: GPL-3.0-or-later
// allegro.cfg when saving it fails, and when an earlier write left it cut
// short: the old file stays whole, one line says why, and the game reads
// sane values from whatever it finds.
#include "game_test.h"

#include "harness/child_process.h"
#include "harness/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace window_tests {
namespace {

namespace fs = std::filesystem;

// A file the game must keep: not what it writes (it lacks most entries), so
// every save tries to write.
constexpr const char* kOldSettings = "# the player's\n[SOUND]\nsfx_vol = 100\n";

// A small tmpfs of the one running the tests, mounted for the test (with
// root's power, through sudo when they run as a user) and taken away with
// it.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path) : path_(path) {
        fs::create_directory(path_);
        const std::string owner = ",uid=" + std::to_string(getuid()) + ",gid=" + std::to_string(getgid());
        harness::run_as_root({"mount", "-t", "tmpfs", "-o", "size=64k" + owner, "tmpfs", path_});
    }
    ~SmallDisk() {
        try {
            harness::run_as_root({"umount", "--lazy", path_});
        } catch (const std::exception&) {
            // Nothing better to do: the run folder's removal then fails too.
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Fills every block left, so that no file can grow.
    void fill() const {
        const int fd = open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        close(fd);
        if (error != ENOSPC) throw std::runtime_error("the small disk did not fill up: " + std::string(strerror(error)));
    }
    void make_read_only() const { harness::run_as_root({"mount", "-o", "remount,ro", path_}); }

private:
    std::string path_;
};

// What keeps the game from saving.
enum class Obstacle { full_disk, file_size_limit, read_only_file, read_only_folder, unreadable_file };

struct SaveFailure {
    const char* name;
    Obstacle obstacle;
    const char* reason;
};

void PrintTo(const SaveFailure& c, std::ostream* out) { *out << c.name; }

// The game as a player's account runs it: when the tests run as root, with
// root's power to pass every permission check taken away; a user running
// them has no such power.
std::vector<std::string> as_a_player() {
    if (geteuid() != 0) return {};
    return {"setpriv", "--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search",
            "--"};
}

// `ulimit -f 0` for the game alone: its error output goes through a pipe
// to the run folder's file, which the limit would keep empty.
const std::vector<std::string> kNoFileGrowth = {
    "bash", "-c", "set -o pipefail; { ulimit -f 0 && exec \"$@\"; } 2>&1 >/dev/null | cat >&2", "bash"};

class FailingSaves : public GameTest<::testing::TestWithParam<SaveFailure>> {
protected:
    // Puts the old file where the obstacle is; returns how to start the game.
    harness::LaunchOptions set_up(Obstacle obstacle) {
        harness::LaunchOptions options;
        switch (obstacle) {
        case Obstacle::full_disk:
        case Obstacle::read_only_folder:
            // On its own disk, which the working folder links to, as the
            // launcher links it to the config folder.
            disk_.emplace(run_.file("disk"));
            harness::write_file(run_.file(saved_path()), kOldSettings);
            if (obstacle == Obstacle::full_disk) disk_->fill();
            if (obstacle == Obstacle::read_only_folder) disk_->make_read_only();
            fs::create_symlink(saved_path(), run_.file(kSettingsName));
            break;
        case Obstacle::file_size_limit:
            run_.write(kSettingsName, kOldSettings);
            options.prefix = kNoFileGrowth;
            break;
        case Obstacle::read_only_file:
        case Obstacle::unreadable_file:
            run_.write(kSettingsName, kOldSettings);
            chmod(run_.file(kSettingsName).c_str(), obstacle == Obstacle::read_only_file ? 0444 : 0200);
            options.prefix = as_a_player();
            break;
        }
        return options;
    }

    // Where the settings really are, as the game names them.
    std::string saved_path() const { return disk_ ? "disk/allegro.cfg" : kSettingsName; }

    std::vector<std::string> lines_saying(const std::string& start) const {
        std::vector<std::string> found;
        for (const std::string& line : lines_of(game().error_output()))
            if (line.rfind(start, 0) == 0) found.push_back(line);
        return found;
    }

    // The error output goes through a pipe for one of the obstacles, so it
    // may come a moment after the screen.
    std::vector<std::string> wait_for_lines_saying(const std::string& start, std::size_t count) const {
        const auto deadline = harness::Clock::now() + harness::kPatience;
        std::vector<std::string> found = lines_saying(start);
        while (found.size() < count && harness::Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            found = lines_saying(start);
        }
        return found;
    }

    // Read with root's power: the unreadable file is unreadable to a user
    // running the tests too.
    void expect_old_file_alone() const {
        EXPECT_EQ(harness::run_as_root({"cat", run_.file(saved_path())}), kOldSettings);
        const fs::path folder = fs::path(run_.file(saved_path())).parent_path();
        for (const auto& item : fs::directory_iterator(folder))
            EXPECT_NE(item.path().filename().string().rfind("allegro.cfg.", 0), 0u)
                << "left behind: " << item.path();
    }

    std::optional<SmallDisk> disk_;
};

TEST_P(FailingSaves, KeepTheOldFileWholeAndSayWhy) {
    const SaveFailure& failure = GetParam();
    start_at_main_menu(set_up(failure.obstacle));
    choose(kSettings);
    wait_for_dialog(shows_settings, "the settings");
    click(kSettingsOk);
    wait_for_main_menu();

    const std::string line =
        "quarvelin: cannot save the settings in " + saved_path() + ": " + failure.reason;
    const std::string saying = "quarvelin: cannot save the settings";
    EXPECT_EQ(wait_for_lines_saying(saying, 1), std::vector<std::string>{line}) << "after Ok";
    expect_old_file_alone();

    // The save at the end fails the same way, which is told once.
    EXPECT_EQ(quit_from_main_menu(), 0);
    EXPECT_EQ(wait_for_lines_saying(saying, 1), std::vector<std::string>{line}) << "after Ok and exit";
    expect_old_file_alone();
}

INSTANTIATE_TEST_SUITE_P(
    , FailingSaves,
    ::testing::Values(SaveFailure{"FullDisk", Obstacle::full_disk, "No space left on device"},
                      SaveFailure{"FileSizeLimitZero", Obstacle::file_size_limit, "File too large"},
                      SaveFailure{"ReadOnlyFile", Obstacle::read_only_file, "Permission denied"},
                      SaveFailure{"ReadOnlyFolder", Obstacle::read_only_folder, "Read-only file system"},
                      SaveFailure{"UnreadableFile", Obstacle::unreadable_file,
                                  "it cannot be read (Permission denied), so it is left as it is"}),
    [](const ::testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// A file the old in-place write left cut short: every entry read whole is
// kept, a cut number is read as what is left of it (nothing can tell it
// from a real one), and every entry cut off gets its default.  The tests
// in tests/unit read a cut at every seventh byte; these start the game.
constexpr const char* kWholeFile =
    "[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n\n"
    "[CONTROLS]\nleft_key = 82\nright_key = 83\nrotate_key = 84\ndown_key = 85\n\n"
    "[display]\nscale = 3\nmode = fullscreen\n";

struct CutFile {
    const char* name;
    const char* cut_after;  // the file up to the end of the first of these
    SettingsValues saved;   // what differs from the defaults
    const char* scale;
};

void PrintTo(const CutFile& c, std::ostream* out) { *out << c.name; }

class CutSettings : public GameTest<::testing::TestWithParam<CutFile>> {};

TEST_P(CutSettings, StartTheGameWithSaneValues) {
    const std::string whole = kWholeFile;
    const CutFile& cut = GetParam();
    run_.write(kSettingsName, whole.substr(0, whole.find(cut.cut_after) + std::string(cut.cut_after).size()));
    start_at_main_menu();
    EXPECT_EQ(quit_from_main_menu(), 0);

    expect_saved_settings(cut.saved);
    EXPECT_EQ(saved_settings().value("display", "scale"), cut.scale);
    EXPECT_EQ(saved_settings().value("display", "mode"), "window");
}

const SettingsValues kWholeSound = {{"sfx_vol", "204"}, {"music_vol", "153"}};
const SettingsValues kWholeSoundAndKeys = {{"sfx_vol", "204"},  {"music_vol", "153"},  {"left_key", "82"},
                                           {"right_key", "83"}, {"rotate_key", "84"}, {"down_key", "85"}};

INSTANTIATE_TEST_SUITE_P(
    , CutSettings,
    ::testing::Values(CutFile{"InTheFirstVolume", "sfx_vol = 2", {{"sfx_vol", "2"}}, "auto"},
                      CutFile{"InTheKeysHeader", "[CONTR", kWholeSound, "auto"},
                      // The arrow key's code 82 becomes 8, the key H.
                      CutFile{"InTheLeftKey", "left_key = 8",
                              {{"sfx_vol", "204"}, {"music_vol", "153"}, {"left_key", "8"}}, "auto"},
                      CutFile{"InTheDisplayMode", "mode = fulls", kWholeSoundAndKeys, "3"}),
    [](const ::testing::TestParamInfo<CutFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_tests
