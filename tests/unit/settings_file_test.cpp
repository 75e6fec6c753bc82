// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: the text the game writes into it, the atomic write
// through links and past every failure, the saves of the game's values from
// any thread, and what the game reads from a file cut short.
#include "settings_file.h"

#include "classes.h"
#include "display.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using settings_file::entry;

// ---------------------------------------------------------------------------
// The text.

const std::vector<entry> kSomeEntries = {
    {"SOUND", "sfx_vol", "204"}, {"SOUND", "music_vol", "153"}, {"CONTROLS", "left_key", "82"}};

struct TextCase {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class SettingsText : public ::testing::TestWithParam<TextCase> {
protected:
    void TearDown() override { set_config_data("", 0); }
};

TEST_P(SettingsText, SetsTheEntriesAndKeepsEverythingElse) {
    const std::string after = settings_file::with_entries(GetParam().before, kSomeEntries);
    EXPECT_EQ(after, GetParam().after);
    // Allegro reads each entry's value from it, and the entries are there
    // to stay: setting them again changes nothing.
    set_config_data(after.data(), static_cast<int>(after.size()));
    for (const entry& e : kSomeEntries)
        EXPECT_STREQ(get_config_string(e.section.c_str(), e.key.c_str(), "(missing)"), e.value.c_str())
            << e.section << " " << e.key;
    EXPECT_EQ(settings_file::with_entries(after, kSomeEntries), after);
}

INSTANTIATE_TEST_SUITE_P(
    , SettingsText,
    ::testing::Values(
        TextCase{"NoFileYet", "", "[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n\n[CONTROLS]\nleft_key = 82\n"},
        TextCase{"ValuesReplacedInTheirLines",
                 "[SOUND]\nsfx_vol = 1\nmusic_vol = 2\n\n[CONTROLS]\nleft_key = 3\n",
                 "[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n\n[CONTROLS]\nleft_key = 82\n"},
        // Names in any case, as Allegro reads them; a missing key goes after
        // the last key of its section; other keys, sections and comments
        // stay as they were.
        TextCase{"CommentsAndOtherKeysKept",
                 "# mine\n[sound]\npatches = /p.dat\nSFX_VOL=1   \n\n# keys\n[CONTROLS]\n  left_key = 3 # old\n"
                 "right_key = 4\n[system]\nkeyboard = de\n",
                 "# mine\n[sound]\npatches = /p.dat\nsfx_vol = 204\nmusic_vol = 153\n\n# keys\n[CONTROLS]\n"
                 "left_key = 82\nright_key = 4\n[system]\nkeyboard = de\n"},
        TextCase{"KeysOfOtherSectionsUntouched", "sfx_vol = 9\n[CONTROLS]\nsfx_vol = 8\n",
                 "sfx_vol = 9\n[CONTROLS]\nsfx_vol = 8\nleft_key = 82\n\n[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n"},
        // Allegro reads the first of two equal keys, in any stretch of a
        // section that comes twice.
        TextCase{"SectionTwiceAndKeyTwice",
                 "[SOUND]\nx = 1\n[CONTROLS]\nleft_key = 3\nleft_key = 4\n[SOUND]\nmusic_vol = 5\n",
                 "[SOUND]\nx = 1\nsfx_vol = 204\n[CONTROLS]\nleft_key = 82\nleft_key = 4\n[SOUND]\nmusic_vol = 153\n"},
        TextCase{"WindowsLineEnds", "[SOUND]\r\nsfx_vol = 1\r\n",
                 "[SOUND]\r\nsfx_vol = 204\r\nmusic_vol = 153\r\n\r\n[CONTROLS]\r\nleft_key = 82\r\n"},
        // Files cut short, as an old in-place write could leave them.
        TextCase{"CutInAValue", "[SOUND]\nsfx_vol = 2",
                 "[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n\n[CONTROLS]\nleft_key = 82\n"},
        TextCase{"CutInAHeader", "[SOUND]\nsfx_vol = 204\n[CONTR",
                 "[SOUND]\nsfx_vol = 204\n[CONTR\nmusic_vol = 153\n\n[CONTROLS]\nleft_key = 82\n"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The file.

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every file, folder and link under `folder`: its kind, permissions and
// content or target.  Equal before and after a write that failed, when
// nothing was changed and nothing left behind.
std::map<std::string, std::string> everything_in(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = item.symlink_status();
        std::string& about = found[item.path().lexically_relative(folder).string()];
        about = std::to_string(static_cast<int>(status.permissions()));
        if (fs::is_symlink(status))
            about += " link to " + fs::read_symlink(item.path()).string();
        else if (fs::is_regular_file(status))
            about += " file " + read_file(item.path());
        else
            about += " folder";
    }
    return found;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, about] : everything_in(folder)) names.push_back(name);
    return names;
}

// A test's own folder, removed afterwards whatever the test made of it.
class SettingsFolder : public ::testing::Test {
protected:
    SettingsFolder() {
        char name[] = "/tmp/quarvelin-settings-XXXXXX";
        folder_ = mkdtemp(name);
    }
    ~SettingsFolder() override {
        for (const auto& item : fs::recursive_directory_iterator(folder_))
            if (!fs::is_symlink(item.symlink_status())) chmod(item.path().c_str(), 0700);
        chmod(folder_.c_str(), 0700);
        fs::remove_all(folder_);
    }

    fs::path folder_;
};

// The checks of a player's account: root passes every permission check but
// that of a read-only file system.  Lowers the thread's effective
// capabilities while it lives; a player's process has none to lower.
class AsAPlayer {
public:
    AsAPlayer() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) lowered[cap / 32].effective &= ~(1u << (cap % 32));
        syscall(SYS_capset, &header_, lowered);
    }
    ~AsAPlayer() { syscall(SYS_capset, &header_, saved_); }
    AsAPlayer(const AsAPlayer&) = delete;
    AsAPlayer& operator=(const AsAPlayer&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
};

// What is written to the error output while one lives, through a pipe: a
// file would fall under the file size limit of the test that sets one.
class ErrorOutput {
public:
    ErrorOutput() {
        std::fflush(stderr);
        if (pipe(ends_) != 0) throw std::runtime_error("no pipe for the error output");
        saved_ = dup(STDERR_FILENO);
        dup2(ends_[1], STDERR_FILENO);
        close(ends_[1]);
    }
    ~ErrorOutput() { text(); }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    // Ends the catch (a line or two: far less than a pipe holds) and
    // returns what was caught.
    std::string text() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            char chunk[256];
            for (ssize_t got; (got = read(ends_[0], chunk, sizeof chunk)) > 0;)
                caught_.append(chunk, static_cast<std::size_t>(got));
            close(ends_[0]);
        }
        return caught_;
    }

private:
    int ends_[2] = {-1, -1};
    int saved_ = -1;
    std::string caught_;
};

using SettingsWrite = SettingsFolder;

// The launcher's layout: the working folder's allegro.cfg links to the
// config folder's, here through a second, relative link.
TEST_F(SettingsWrite, ReplacesTheFileAtTheEndOfItsLinksAndKeepsItsPermissions) {
    fs::create_directory(folder_ / "config");
    write_file(folder_ / "config/allegro.cfg", "[SOUND]\nsfx_vol = 1\n");
    fs::permissions(folder_ / "config/allegro.cfg", fs::perms(0640));
    fs::create_symlink("config/allegro.cfg", folder_ / "hop");
    fs::create_symlink(folder_ / "hop", folder_ / "allegro.cfg");

    ASSERT_TRUE(settings_file::write((folder_ / "allegro.cfg").string(), kSomeEntries));

    EXPECT_EQ(fs::read_symlink(folder_ / "allegro.cfg"), folder_ / "hop");
    EXPECT_EQ(fs::read_symlink(folder_ / "hop"), "config/allegro.cfg");
    EXPECT_EQ(read_file(folder_ / "config/allegro.cfg"),
              settings_file::with_entries("[SOUND]\nsfx_vol = 1\n", kSomeEntries));
    EXPECT_EQ(fs::status(folder_ / "config/allegro.cfg").permissions(), fs::perms(0640));
    EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"allegro.cfg", "config", "config/allegro.cfg", "hop"}))
        << "a temporary file left behind";
}

TEST_F(SettingsWrite, CreatesTheTargetOfALinkToNothing) {
    fs::create_directory(folder_ / "config");
    fs::create_symlink("config/allegro.cfg", folder_ / "allegro.cfg");

    ASSERT_TRUE(settings_file::write((folder_ / "allegro.cfg").string(), kSomeEntries));

    EXPECT_TRUE(fs::is_symlink(folder_ / "allegro.cfg"));
    EXPECT_EQ(read_file(folder_ / "config/allegro.cfg"), settings_file::with_entries("", kSomeEntries));
}

struct Failure {
    const char* name;
    // Makes the write fail, given the folder and the settings file in it.
    std::function<void(const fs::path& folder, const fs::path& file)> prepare;
    const char* reason;
};

void PrintTo(const Failure& c, std::ostream* out) { *out << c.name; }

class FailedSettingsWrite : public SettingsFolder, public ::testing::WithParamInterface<Failure> {
protected:
    FailedSettingsWrite() { getrlimit(RLIMIT_FSIZE, &file_size_limit_); }
    ~FailedSettingsWrite() override { setrlimit(RLIMIT_FSIZE, &file_size_limit_); }

    rlimit file_size_limit_{RLIM_INFINITY, RLIM_INFINITY};
};

TEST_P(FailedSettingsWrite, KeepsTheOldFileAndSaysWhyInOneLine) {
    const fs::path file = folder_ / "allegro.cfg";
    write_file(file, "[SOUND]\nsfx_vol = 1\n");
    GetParam().prepare(folder_, file);
    const auto before = everything_in(folder_);

    ErrorOutput error_output;
    bool written;
    {
        const AsAPlayer player;
        written = settings_file::write(file.string(), kSomeEntries);
    }
    const std::string said = error_output.text();

    EXPECT_FALSE(written);
    EXPECT_EQ(everything_in(folder_), before);
    EXPECT_EQ(said, "quarvelin: cannot save the settings in " + file.string() + ": " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    , FailedSettingsWrite,
    ::testing::Values(
        // Writable but not readable: its values are unknown, so it is not
        // written over with anything.
        Failure{"UnreadableFile", [](auto&, auto& file) { chmod(file.c_str(), 0200); },
                "it cannot be read (Permission denied), so it is left as it is"},
        Failure{"ReadOnlyFile", [](auto&, auto& file) { chmod(file.c_str(), 0444); }, "Permission denied"},
        Failure{"ReadOnlyFolder", [](auto& folder, auto&) { chmod(folder.c_str(), 0555); }, "Permission denied"},
        Failure{"FolderInItsPlace",
                [](auto&, auto& file) {
                    fs::remove(file);
                    fs::create_directory(file);
                },
                "it cannot be read (Is a directory), so it is left as it is"},
        Failure{"LinkToItself",
                [](auto&, auto& file) {
                    fs::remove(file);
                    fs::create_symlink("allegro.cfg", file);
                },
                "Too many levels of symbolic links"},
        Failure{"FileSizeLimit",
                [](auto&, auto&) {
                    ignore_file_size_signal();
                    const rlimit none{0, RLIM_INFINITY};
                    setrlimit(RLIMIT_FSIZE, &none);
                },
                "File too large"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// A hard exit in the middle of a write, here the signal of the file size
// limit caught: the handler removes the temporary file and the old file
// stays as it was.
TEST_F(SettingsWrite, HardExitInTheMiddleLeavesOnlyTheOldFile) {
    const fs::path file = folder_ / "allegro.cfg";
    write_file(file, "[SOUND]\nsfx_vol = 1\n");
    const auto before = everything_in(folder_);
    constexpr int kHandled = 7;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, [](int) {
            forget_unfinished_settings_write();
            _exit(kHandled);
        });
        const rlimit none{0, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
        settings_file::write(file.string(), kSomeEntries);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kHandled) << "the write did not reach the file";
    EXPECT_EQ(everything_in(folder_), before);
}

// ---------------------------------------------------------------------------
// The game's saves.

globals some_settings(int n) { return {n % 256, 255 - n % 256, 1 + n % 126, 2, 3, 4}; }

// The file the game writes from nothing with `s`, shown at scale 2 on the
// whole screen.
std::string file_of(const globals& s) {
    return "[SOUND]\nsfx_vol = " + std::to_string(s.sfx_vol) + "\nmusic_vol = " + std::to_string(s.music_vol) +
           "\n\n[CONTROLS]\nleft_key = " + std::to_string(s.left_key) + "\nright_key = " +
           std::to_string(s.right_key) + "\nrotate_key = " + std::to_string(s.rotate_key) +
           "\ndown_key = " + std::to_string(s.down_key) + "\n\n[display]\nscale = 2\nmode = fullscreen\n";
}

class GameSettingsFile : public SettingsFolder {
protected:
    void TearDown() override { set_config_data("", 0); }

    std::string path() const { return (folder_ / "allegro.cfg").string(); }
};

TEST_F(GameSettingsFile, SavesFromManyThreadsTakeTurns) {
    open_settings_file(path().c_str());
    remember_loaded_settings(some_settings(0));
    remember_display_mode({2, true});
    std::atomic<bool> stop{false};
    ErrorOutput error_output;
    std::vector<std::thread> savers;
    for (int t = 0; t < 2; t++)
        savers.emplace_back([&, t] {
            for (int n = t; n < 60; n += 2) {
                remember_confirmed_settings(some_settings(n));
                store_all_settings();
            }
        });
    std::thread reader([&] {
        // Every look at the file finds it whole: all its entries there.
        while (!stop.load()) {
            const std::string text = read_file(path());
            if (text.empty()) continue;  // not yet written
            for (const char* key : {"sfx_vol", "music_vol", "left_key", "right_key", "rotate_key", "down_key",
                                    "scale", "mode"})
                EXPECT_NE(text.find(std::string("\n") + key + " = "), std::string::npos) << key << " in\n" << text;
        }
    });
    for (std::thread& saver : savers) saver.join();
    stop.store(true);
    reader.join();

    // The last values remembered, by one thread or the other.
    EXPECT_EQ(error_output.text(), "");
    const std::string saved = read_file(path());
    EXPECT_TRUE(saved == file_of(some_settings(58)) || saved == file_of(some_settings(59))) << saved;
}

// Its values are not known, so the defaults the game starts with are not
// saved in it, even once it can be read; values confirmed with Ok are.
TEST_F(GameSettingsFile, ThatCouldNotBeReadAtStartGetsOnlyConfirmedValues) {
    write_file(path(), "[SOUND]\nsfx_vol = 7\n");
    chmod(path().c_str(), 0200);
    ErrorOutput error_output;
    {
        const AsAPlayer player;
        open_settings_file(path().c_str());
    }
    EXPECT_EQ(error_output.text(),
              "quarvelin: cannot read the settings in " + path() +
                  ": Permission denied; the game starts with the defaults and leaves the file as it is\n");
    const globals loaded = load_settings();
    EXPECT_EQ(loaded.sfx_vol, 255);
    remember_loaded_settings(loaded);

    chmod(path().c_str(), 0600);
    store_all_settings();
    EXPECT_EQ(read_file(path()), "[SOUND]\nsfx_vol = 7\n");

    remember_confirmed_settings(some_settings(9));
    store_all_settings();
    EXPECT_EQ(read_file(path()).rfind("[SOUND]\nsfx_vol = 9\n", 0), 0u) << read_file(path());
}

// ---------------------------------------------------------------------------
// A file cut short, as the old in-place write could leave it: every value
// read is the file's own, its default, or (the inherent case) the file's
// number with its last digits cut off.

const std::string kWholeFile =
    "[SOUND]\nsfx_vol = 204\nmusic_vol = 153\n\n"
    "[CONTROLS]\nleft_key = 82\nright_key = 83\nrotate_key = 84\ndown_key = 85\n\n"
    "[display]\nscale = 3\nmode = fullscreen\n";

std::size_t ends_after(const std::string& part) { return kWholeFile.find(part) + part.size(); }

::testing::AssertionResult is_whole_default_or_cut(int value, int whole, int fallback) {
    const std::string shown = std::to_string(value), whole_shown = std::to_string(whole);
    if (value == fallback || whole_shown.rfind(shown, 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " is neither " << whole << ", a cut of it, nor " << fallback;
}

TEST_F(GameSettingsFile, CutAtEverySeventhByteGivesSaneValues) {
    for (std::size_t cut = 0; cut <= kWholeFile.size(); cut += 7) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes: \"" + kWholeFile.substr(0, cut) + "\"");
        write_file(path(), kWholeFile.substr(0, cut));
        open_settings_file(path().c_str());
        globals s;
        display::choice shown;
        {
            const ErrorOutput notes_on_bad_values;
            s = load_settings();
            shown = display::saved_choice();
        }

        EXPECT_TRUE(is_whole_default_or_cut(s.sfx_vol, 204, 255));
        EXPECT_TRUE(is_whole_default_or_cut(s.music_vol, 153, 255));
        EXPECT_TRUE(is_whole_default_or_cut(s.left_key, 82, KEY_J));
        EXPECT_TRUE(is_whole_default_or_cut(s.right_key, 83, KEY_L));
        EXPECT_TRUE(is_whole_default_or_cut(s.rotate_key, 84, KEY_K));
        EXPECT_TRUE(is_whole_default_or_cut(s.down_key, 85, KEY_M));
        EXPECT_EQ(shown.scale, cut >= ends_after("scale = 3") ? 3 : 0);
        EXPECT_EQ(shown.fullscreen, cut >= ends_after("mode = fullscreen"));
    }
}

}  // namespace
