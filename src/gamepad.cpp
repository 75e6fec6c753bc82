// SPDX-License-Identifier: GPL-3.0-or-later
// Play with a gamepad (see gamepad.h).  Two sides: the watcher, on the
// background thread (or on the game thread when the game has no thread of
// its own), reads the device and keeps the pad's state; the game thread
// turns what the watcher found into keys, knowing which screen it shows.
// They share only the queue of events.
#include "gamepad.h"

#include "background.h"
#include "pad_device.h"
#include "pad_input.h"
#include "settings_file.h"

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gamepad {

namespace {

using clock = pad::clock;
using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// The [gamepad] settings.

constexpr const char* kSection = "gamepad";
constexpr const char* kAutomatic = "auto";
constexpr const char* kDevicesFolder = "/dev/input";
constexpr const char* kDeviceNamePrefix = "js";
constexpr int kMostDevices = 8;  // js0 to js7, as the kernel's joystick numbers go

struct number_range {
    long lowest, highest;
};
constexpr number_range kDeadZoneRange{25, 90};  // percent: less takes a resting stick for a push
constexpr number_range kRepeatDelayRange{50, 1000};
constexpr number_range kRepeatRateRange{16, 500};

struct pad_settings {
    bool enabled = true;
    std::string device = kAutomatic;
    pad::choices choices;
};

pad_settings chosen;  // set before the watcher starts, read-only after

void note_bad_setting(const char* key, const char* value, const std::string& fallback) {
    std::fprintf(stderr, "quarvelin: settings: [%s] %s = %s is not allowed; using %s\n", kSection, key, value,
                 fallback.c_str());
}

const char* setting_text(const char* key) { return get_config_string(kSection, key, nullptr); }

bool yes_no_setting(const char* key, bool fallback) {
    const char* text = setting_text(key);
    if (!text) return fallback;
    if (std::strcmp(text, "yes") == 0) return true;
    if (std::strcmp(text, "no") == 0) return false;
    note_bad_setting(key, text, fallback ? "yes" : "no");
    return fallback;
}

long number_setting(const char* key, long fallback, number_range range) {
    const char* text = setting_text(key);
    if (!text) return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && errno == 0 && value >= range.lowest && value <= range.highest) return value;
    note_bad_setting(key, text, std::to_string(fallback));
    return fallback;
}

pad::button_choice button_setting(const char* key, const pad::button_choice& fallback) {
    const char* text = setting_text(key);
    pad::button_choice choice;
    if (!text) return fallback;
    if (pad::parse_button(text, choice)) return choice;
    note_bad_setting(key, text, pad::to_text(fallback));
    return fallback;
}

// "auto", or the path of one device (the pad is then looked for there only).
std::string device_setting(const char* key) {
    const char* text = setting_text(key);
    if (!text) return kAutomatic;
    if (std::strcmp(text, kAutomatic) == 0 || (text[0] == '/' && std::strlen(text) < PATH_MAX)) return text;
    note_bad_setting(key, text, kAutomatic);
    return kAutomatic;
}

std::vector<settings_file::entry> entries_of(const pad_settings& s) {
    const pad::choices& c = s.choices;
    return {{kSection, "enabled", s.enabled ? "yes" : "no"},
            {kSection, "device", s.device},
            {kSection, "shift", pad::to_text(c.shift)},
            {kSection, "drop", pad::to_text(c.drop)},
            {kSection, "pause", pad::to_text(c.pause)},
            {kSection, "leave", pad::to_text(c.leave)},
            {kSection, "dead_zone", std::to_string(c.dead_zone_percent)},
            {kSection, "repeat_delay", std::to_string(c.repeat_delay.count())},
            {kSection, "repeat_rate", std::to_string(c.repeat_rate.count())}};
}

// ---------------------------------------------------------------------------
// The watcher: the device, the folder it appears in, and the pad's state.

constexpr auto kRescanEvery = 3s;  // where the folder cannot be watched

std::mutex queue_lock;
std::vector<pad::event> queue;
std::atomic<bool> events_waiting{false};

class watcher {
public:
    // The descriptors to sleep on.
    int doors(pollfd* doors, int room) const {
        int n = 0;
        if (device_.is_open() && n < room) doors[n++] = {device_.fd(), POLLIN, 0};
        if (plugs_.fd() >= 0 && n < room) doors[n++] = {plugs_.fd(), POLLIN, 0};
        return n;
    }

    clock::time_point next_due() const {
        const clock::time_point held = state_ ? state_->next_due() : clock::time_point::max();
        return device_.is_open() ? held : std::min(held, next_scan_);
    }

    // What the doors said, or (`looked` false) without a poll: read
    // everything that may have come.
    void serve(const pollfd* doors, int n, bool looked, clock::time_point now, std::vector<pad::event>& out) {
        if (!looked || door_opened(doors, n, plugs_.fd())) {
            if (plugs_.fd() >= 0 && plugs_.noticed(prefix())) next_scan_ = now;
        }
        if (device_.is_open() && (!looked || door_opened(doors, n, device_.fd()))) read_device(now, out);
        if (!device_.is_open() && now >= next_scan_) look_for_a_pad(now);
        if (state_) state_->run_until(now, out);
    }

private:
    static bool door_opened(const pollfd* doors, int n, int fd) {
        for (int i = 0; i < n; i++)
            if (doors[i].fd == fd && fd >= 0) return doors[i].revents != 0;
        return false;
    }

    bool automatic() const { return chosen.device == kAutomatic; }
    std::string folder() const {
        if (automatic()) return kDevicesFolder;
        const std::string::size_type slash = chosen.device.rfind('/');
        return slash == 0 ? "/" : chosen.device.substr(0, slash);
    }
    std::string prefix() const {
        return automatic() ? kDeviceNamePrefix : chosen.device.substr(chosen.device.rfind('/') + 1);
    }

    void read_device(clock::time_point now, std::vector<pad::event>& out) {
        records_.clear();
        const bool still_there = device_.read_records(records_);
        for (const pad::record& r : records_) state_->take(r, now, out);
        if (still_there) return;
        // Pulled out: whatever it held is let go, and the next pad is
        // looked for at once.
        std::fprintf(stderr, "quarvelin: gamepad: %s is gone\n", shown_name().c_str());
        state_.reset();
        next_scan_ = now;
    }

    bool open_one() {
        if (!automatic()) return device_.open(chosen.device);
        for (int n = 0; n < kMostDevices; n++)
            if (device_.open(std::string(kDevicesFolder) + "/" + kDeviceNamePrefix + std::to_string(n))) return true;
        return false;
    }

    void look_for_a_pad(clock::time_point now) {
        // The folder is watched from the first look on, and again after it
        // went away; while it cannot be, the look comes back on a timer.
        if (plugs_.fd() < 0) plugs_.watch(folder());
        next_scan_ = plugs_.fd() >= 0 ? clock::time_point::max() : now + kRescanEvery;
        if (!open_one()) return;
        state_.emplace(pad::controls_of(device_.what()), chosen.choices);
        std::fprintf(stderr, "quarvelin: gamepad: %s at %s\n", shown_name().c_str(), device_.path().c_str());
    }

    std::string shown_name() const { return device_.name().empty() ? "a pad" : device_.name(); }

    pad::device device_;
    pad::plug_watch plugs_;
    std::optional<pad::state> state_;
    std::vector<pad::record> records_;
    clock::time_point next_scan_ = clock::time_point::min();  // the first look at once
};

watcher the_watcher;
std::atomic<bool> watcher_on_game_thread{false};

void hand_over(std::vector<pad::event>& found) {
    if (found.empty()) return;
    const std::lock_guard<std::mutex> lock(queue_lock);
    queue.insert(queue.end(), found.begin(), found.end());
    events_waiting.store(true);
}

// The background thread's side (background::other_doors).
int watcher_doors(pollfd* doors, int room) { return the_watcher.doors(doors, room); }
clock::time_point watcher_due() { return the_watcher.next_due(); }
bool serve_doors(const pollfd* doors, int n, clock::time_point now) {
    std::vector<pad::event> found;
    the_watcher.serve(doors, n, true, now, found);
    hand_over(found);
    return !found.empty();
}

// ---------------------------------------------------------------------------
// The game thread's side: the screens, and the keys.

struct screen {
    enum kind { level, dialog } what;
    level_keys keys{0, 0, 0, 0, 0};
    DIALOG_PLAYER* player = nullptr;
    bool (*takes_every_key)(const DIALOG&) = nullptr;
};
std::vector<screen> screens;  // innermost last

struct page_entries {
    int previous, next, leave;
};
std::vector<page_entries> page_sets;

constexpr int kEnter = KEY_ENTER << 8 | '\r';
constexpr int kEsc = KEY_ESC << 8 | 27;
constexpr int kTab = KEY_TAB << 8 | '\t';
constexpr int kShiftTab = KEY_TAB << 8;  // Allegro moves backwards on a Tab without its character

void press(int scancode_and_character) {
    if (scancode_and_character == 0) return;
    // The X pass adds the keyboard's keys on the background thread; the
    // key buffer takes one writer at a time.
    background::hold_passes();
    simulate_keypress(scancode_and_character);
    background::let_passes_run();
}

void press_scancode(int scancode) {
    if (scancode > 0) press(scancode << 8);
}

void give_in_level(const screen& s, const pad::event& e) {
    switch (e.what) {
    case pad::event::pushed:
        if (e.way == pad::direction::left) press_scancode(s.keys.left);
        if (e.way == pad::direction::right) press_scancode(s.keys.right);
        if (e.way == pad::direction::down) press_scancode(s.keys.drop);
        break;
    case pad::event::pressed:
        if (e.roles & pad::shifts) press_scancode(s.keys.shift);
        if (e.roles & pad::drops) press_scancode(s.keys.drop);
        if (e.roles & pad::pauses) press_scancode(s.keys.pause);
        break;
    case pad::event::held:
        if (e.roles & pad::leaves) press(kEsc);
        break;
    }
}

const DIALOG* focused(const DIALOG_PLAYER* player) {
    if (!player || player->focus_obj < 0) return nullptr;
    return &player->dialog[player->focus_obj];
}

bool enter_does_something(const DIALOG_PLAYER* player) {
    if (focused(player)) return true;
    for (const DIALOG* d = player->dialog; d->proc; d++)
        if ((d->key == '\r' || d->key == '\n') && !(d->flags & (D_HIDDEN | D_DISABLED))) return true;
    return false;
}

// Closes a page's dialog as a click on `entry` would.
void choose_entry(DIALOG_PLAYER* player, int entry) {
    if (player->dialog[entry].flags & (D_HIDDEN | D_DISABLED)) return;
    offer_focus(player->dialog, entry, &player->focus_obj, TRUE);
    press(kEnter);
}

int arrow_for(pad::direction way) {
    switch (way) {
    case pad::direction::left: return KEY_LEFT << 8;
    case pad::direction::right: return KEY_RIGHT << 8;
    case pad::direction::up: return KEY_UP << 8;
    case pad::direction::down: return KEY_DOWN << 8;
    case pad::direction::none: break;
    }
    return 0;
}

void push_in_dialog(const screen& s, pad::direction way) {
    const bool sideways = way == pad::direction::left || way == pad::direction::right;
    if (s.player && !page_sets.empty() && sideways) {
        const page_entries& p = page_sets.back();
        return choose_entry(s.player, way == pad::direction::left ? p.previous : p.next);
    }
    // A slider takes every arrow; up and down go on to the next entry.
    const DIALOG* f = focused(s.player);
    if (f && f->proc == d_slider_proc && !sideways) return press(way == pad::direction::up ? kShiftTab : kTab);
    press(arrow_for(way));
}

void give_in_dialog(const screen& s, const pad::event& e) {
    const DIALOG* f = focused(s.player);
    if (f && s.takes_every_key && s.takes_every_key(*f)) return;
    switch (e.what) {
    case pad::event::pushed:
        return push_in_dialog(s, e.way);
    case pad::event::pressed:
        if (e.roles & pad::confirms) {
            // With nothing chosen and no default entry, Enter would do
            // nothing: A chooses the first entry, as the arrows do.
            if (s.player && !enter_does_something(s.player)) return press(KEY_DOWN << 8);
            return press(kEnter);
        }
        if (e.roles & pad::goes_back) {
            if (s.player && !page_sets.empty()) return choose_entry(s.player, page_sets.back().leave);
            return press(kEsc);
        }
        return;
    case pad::event::held:
        return;
    }
}

void give(const pad::event& e) {
    // Between screens (the intro, a wait for any key) the pad acts as on
    // a dialog with nothing in it.
    const screen none{screen::dialog};
    const screen& s = screens.empty() ? none : screens.back();
    if (s.what == screen::level)
        give_in_level(s, e);
    else
        give_in_dialog(s, e);
}

}  // namespace

void load_settings() {
    // A file without the section keeps none: the pad plays with the
    // defaults, and the file stays as the player wrote it.
    const char** names = nullptr;
    const bool in_the_file = list_config_entries(kSection, &names) > 0;
    free_config_entries(&names);
    pad_settings s;
    s.enabled = yes_no_setting("enabled", s.enabled);
    s.device = device_setting("device");
    pad::choices& c = s.choices;
    c.shift = button_setting("shift", c.shift);
    c.drop = button_setting("drop", c.drop);
    c.pause = button_setting("pause", c.pause);
    c.leave = button_setting("leave", c.leave);
    c.dead_zone_percent = static_cast<int>(number_setting("dead_zone", c.dead_zone_percent, kDeadZoneRange));
    c.repeat_delay = std::chrono::milliseconds(number_setting("repeat_delay", c.repeat_delay.count(), kRepeatDelayRange));
    c.repeat_rate = std::chrono::milliseconds(number_setting("repeat_rate", c.repeat_rate.count(), kRepeatRateRange));
    chosen = s;
    if (in_the_file) keep_settings(kSection, entries_of(s), kept_as::loaded);
}

void start() {
    if (!chosen.enabled) return;
    if (background::running()) {
        background::watch_also({watcher_doors, watcher_due, serve_doors});
        return;
    }
    watcher_on_game_thread.store(true);
}

void give_keys() {
    if (watcher_on_game_thread.load()) {
        std::vector<pad::event> found;
        the_watcher.serve(nullptr, 0, false, clock::now(), found);
        hand_over(found);
    }
    if (!events_waiting.load()) return;
    std::vector<pad::event> taken;
    {
        const std::lock_guard<std::mutex> lock(queue_lock);
        taken.swap(queue);
        events_waiting.store(false);
    }
    for (const pad::event& e : taken) give(e);
}

in_level::in_level(const level_keys& keys) {
    screen s{screen::level};
    s.keys = keys;
    screens.push_back(s);
}
in_level::~in_level() { screens.pop_back(); }

in_dialog::in_dialog(DIALOG_PLAYER* player, bool (*takes_every_key)(const DIALOG&)) {
    screen s{screen::dialog};
    s.player = player;
    s.takes_every_key = takes_every_key;
    screens.push_back(s);
}
in_dialog::~in_dialog() { screens.pop_back(); }

pages::pages(int previous, int next, int leave) { page_sets.push_back({previous, next, leave}); }
pages::~pages() { page_sets.pop_back(); }

}  // namespace gamepad
