// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the game on the test's X server, finding its window, and the
// keys, clicks, screenshots and waits of Game.
#include "harness/game.h"

#include <signal.h>

#include <stdexcept>
#include <thread>

namespace harness {

namespace {

// Runs the game as a child process on a test's X server and drives it from outside through its
// window. The constructor returns once a window with the expected title exists, so the other calls
// can rely on window_. Keys and clicks go through xdotool, with game coordinates turned into
// window coordinates by in_window and view_. Pictures come back through client_, and the waits
// poll them until a condition holds or patience_ runs out. Errors about the game's process carry
// the end of its error output.
constexpr std::chrono::milliseconds kScreenPollInterval{50};
constexpr std::size_t kErrorOutputShown = 2000;

const char* const kStdoutName = "game-stdout.log";
const char* const kStderrName = "game-stderr.log";
const char* const kLastScreenName = "last-screen.png";
const char* const kXdotoolLogName = "xdotool-stderr.log";

// Compares with the top left pixel and stops at the first difference. An empty image counts as one
// colour, since there is nothing to compare.
bool has_one_colour(const Image& image) {
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            if (image.at(x, y) != image.at(0, 0)) return false;
    return true;
}

std::vector<std::string> command_line(const std::string& executable, const LaunchOptions& options) {
    // The prefix comes first, so with a wrapper the wrapper is argv[0], the program that
    // ChildProcess starts, and the game is one of its arguments.
    std::vector<std::string> argv = options.prefix;
    argv.push_back(executable);
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    return argv;
}

}  // namespace

Game::Game(const XServer& x, const RunFolder& folder, const std::string& executable,
           const LaunchOptions& options)
    : x_(x),
      folder_(folder),
      client_(std::make_unique<XClient>(x.display_name())),
      patience_(options.patience) {
    SpawnOptions spawn;
    spawn.working_dir = folder.path();
    spawn.env = x_env();
    spawn.env.emplace_back("HOME", folder.home());
    spawn.env.insert(spawn.env.end(), options.env.begin(), options.env.end());
    spawn.stdout_path = folder.file(kStdoutName);
    spawn.stderr_path = folder.file(kStderrName);
    process_ = std::make_unique<ChildProcess>(command_line(executable, options), spawn);
    // If this throws, the destructor of Game does not run, but process_ is already a complete
    // member and its own destructor stops the group.
    window_ = wait_for_window();
}

Game::~Game() {
    if (!process_->poll()) process_->stop(SIGKILL);
}

std::vector<std::pair<std::string, std::string>> Game::x_env() const {
    return {{"DISPLAY", x_.display_name()}};
}

WindowId Game::wait_for_window() {
    const auto deadline = Clock::now() + patience_;
    for (;;) {
        const auto windows = client_->titled_windows();
        for (const auto& w : windows)
            if (w.title == kTitle) return w.id;
        // Asked in each round, so that a game that fails at its start is reported at once and not
        // after the full patience.
        if (auto ending = process_->poll())
            throw std::runtime_error(with_error_output("the game ended (" + ending->describe() +
                                                      ") before its window appeared"));
        if (Clock::now() >= deadline) {
            std::string seen;
            for (const auto& w : windows) seen += " \"" + w.title + "\"";
            throw std::runtime_error(with_error_output(std::string("no window titled \"") + kTitle +
                                                      "\" appeared; windows on screen:" +
                                                      (seen.empty() ? " none" : seen)));
        }
        std::this_thread::sleep_for(kScreenPollInterval);
    }
}

std::string Game::title() const { return client_->title_of(window_); }

Size Game::size() const { return client_->size_of(window_); }

void Game::xdotool(std::vector<std::string> arguments) const {
    // A window lost before the command is an error, while the handler below accepts one lost
    // during it.
    if (!client_->exists(window_)) throw std::runtime_error("the game's window is gone");
    arguments.insert(arguments.begin(), "xdotool");
    SpawnOptions options;
    options.env = x_env();
    options.stderr_path = folder_.file(kXdotoolLogName);
    try {
        run_to_completion(arguments, options);
    } catch (const std::runtime_error& failure) {
        // A key or a button that ends the game can take the window away
        // before xdotool is done (the key's release, the parking), and
        // xdotool then fails.
        if (client_->exists(window_))
            throw std::runtime_error(failure.what() + std::string(":\n") + folder_.read(kXdotoolLogName));
    }
}

void Game::press_key(const std::string& key) const {
    xdotool({"key", "--window", std::to_string(window_), key});
}

// Without --window, xdotool sends the key to whichever window has the focus, so the result depends
// on lose_focus and regain_focus.
void Game::press_key_at_focus(const std::string& key) const { xdotool({"key", key}); }

// Gives the middle of the square of window pixels that shows one game pixel. With factor 3 and
// offset 10, x = 5 covers 25 to 27 and gives 10 + 15 + 1 = 26. With factor 1 nothing is added for
// the middle.
Spot Game::in_window(int x, int y) const {
    const int k = view_.factor;
    return Spot{view_.offset.x + x * k + k / 2, view_.offset.y + y * k + k / 2};
}

// Chains the move, the gesture and the parking into one xdotool command, so they run in order
// without a new process between them. The gesture is a list of xdotool's own commands and acts at
// the place (x, y).
void Game::gesture_then_park(int x, int y, const std::vector<std::string>& gesture) const {
    const std::string window = std::to_string(window_);
    const Spot at = in_window(x, y), park = in_window(kPointerPark.x, kPointerPark.y);
    std::vector<std::string> arguments = {"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y)};
    arguments.insert(arguments.end(), gesture.begin(), gesture.end());
    arguments.insert(arguments.end(),
                     {"mousemove", "--window", window, std::to_string(park.x), std::to_string(park.y)});
    xdotool(arguments);
}

void Game::press_button(int x, int y) const {
    // The button stays down for 150 ms, and another 100 ms pass before the pointer leaves the
    // spot.
    gesture_then_park(x, y, {"mousedown", "1", "sleep", "0.15", "mouseup", "1", "sleep", "0.1"});
}

void Game::tap(int x, int y, int taps) const {
    gesture_then_park(x, y, {"click", "--repeat", std::to_string(taps), "--delay", "100", "1", "sleep", "0.1"});
}

void Game::click_and_stay(int x, int y) const {
    const Spot at = in_window(x, y);
    xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(at.x), std::to_string(at.y), "click",
             "1"});
}

void Game::tap_one_after_another(const std::vector<Spot>& places) const {
    // gesture_then_park moves to the first place itself, so the gesture begins with a click there
    // and the loop starts at 1. The list must not be empty, since its front is read below.
    std::vector<std::string> gesture = {"click", "1"};
    for (std::size_t i = 1; i < places.size(); i++) {
        const Spot at = in_window(places[i].x, places[i].y);
        gesture.insert(gesture.end(), {"mousemove", "--window", std::to_string(window_), std::to_string(at.x),
                                       std::to_string(at.y), "click", "1"});
    }
    gesture.insert(gesture.end(), {"sleep", "0.1"});
    gesture_then_park(places.front().x, places.front().y, gesture);
}

void Game::move_pointer_through(const std::vector<Spot>& path) const {
    const std::string window = std::to_string(window_);
    std::vector<std::string> arguments;
    for (const Spot& spot : path) {
        const Spot at = in_window(spot.x, spot.y);
        // A pause between the moves, so that each one comes as an event of its own.
        arguments.insert(arguments.end(), {"mousemove", "--window", window, std::to_string(at.x),
                                           std::to_string(at.y), "sleep", "0.03"});
    }
    xdotool(arguments);
}

void Game::hold_button_and_move(int from_x, int from_y, int to_x, int to_y) const {
    const std::string window = std::to_string(window_);
    const Spot from = in_window(from_x, from_y), to = in_window(to_x, to_y);
    // The X server keeps the button down after xdotool has ended. It stays held until
    // release_button is called, so a test can look at the screen in the middle of a drag.
    xdotool({"mousemove", "--window", window, std::to_string(from.x), std::to_string(from.y), "mousedown", "1",
             "mousemove", "--window", window, std::to_string(to.x), std::to_string(to.y)});
}

void Game::release_button() const { xdotool({"mouseup", "1"}); }

void Game::park_pointer() const {
    const Spot park = in_window(kPointerPark.x, kPointerPark.y);
    xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(park.x), std::to_string(park.y)});
}

void Game::press_keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"key", "--window", std::to_string(window_)};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    xdotool(arguments);
}

void Game::close() const { client_->send_close_request(window_); }

void Game::send_signal(int number) const { process_->signal(number); }

// After this, client_ is empty, and calls that use the window must not follow. wait_for_end and
// wait_for_exit still work, because they check client_ before taking a picture.
void Game::let_go_of_the_display() { client_.reset(); }

void Game::kill_client_from_x() {
    client_->kill_client_of(window_);
    let_go_of_the_display();
}

void Game::lose_focus() const { client_->open_focused_window(window_); }

void Game::regain_focus() const { client_->give_focus(window_); }

std::optional<Image> Game::grab_picture() const {
    const int k = view_.factor;
    // Grabs the scaled area and then shrinks it, so callers compare pictures in game pixels
    // whatever the factor is: with factor 2, an area of 2 * kWidth by 2 * kHeight. The result is
    // empty when the window cannot be grabbed.
    auto shot = client_->grab(window_, view_.offset.x, view_.offset.y, kWidth * k, kHeight * k);
    if (shot && k > 1) return shrunk(*shot, k);
    return shot;
}

Image Game::screenshot() const {
    auto shot = grab_picture();
    if (!shot) throw std::runtime_error("cannot grab the window: it is gone or off screen");
    return *shot;
}

Image Game::window_shot() const {
    // Takes the window at its real size, with anything around the game's picture and without
    // shrinking.
    const Size whole = size();
    auto shot = client_->grab(window_, 0, 0, whole.width, whole.height);
    if (!shot) throw std::runtime_error("cannot grab the window: it is gone or off screen");
    return *shot;
}

Rgb Game::pixel(int x, int y) const {
    // Reads one window pixel from the middle of the scaled square, which spares grabbing the whole
    // picture.
    const Spot at = in_window(x, y);
    auto shot = client_->grab(window_, at.x, at.y, 1, 1);
    if (!shot) throw std::runtime_error("cannot read the window: it is gone or off screen");
    return shot->at(0, 0);
}

Image Game::wait_for_screen(const std::function<bool(const Image&)>& shows,
                            const std::string& what) const {
    const auto deadline = Clock::now() + patience_;
    Image last;
    for (;;) {
        // The process is asked about only when there is no picture. If it still runs, the grab is
        // tried again until the deadline.
        if (auto shot = grab_picture()) {
            if (shows(*shot)) return *shot;
            // Kept so that a failed wait can save what was on the screen last.
            last = std::move(*shot);
        } else if (auto ending = process_->poll()) {
            throw std::runtime_error(with_error_output("the game ended (" + ending->describe() +
                                                       ") before the screen showed " + what));
        }
        // Tested after the grab, so at least one attempt is made however short the patience is.
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kScreenPollInterval);
    }
    std::string saved;
    if (!last.empty()) {
        last.save_png(folder_.file(kLastScreenName));
        saved = "; its last picture is " + folder_.file(kLastScreenName) +
                " (kept when QUARVELIN_KEEP_RUN_FOLDERS is set)";
    }
    throw std::runtime_error("the screen never showed " + what + saved);
}

void Game::keep_pointer_parked() const {
    const auto pointer = client_->pointer_in(window_);
    const Spot park = in_window(kPointerPark.x, kPointerPark.y);
    // Moves the pointer only when it is away from its place. The caller polls this many times, and
    // each move starts an xdotool process.
    if (pointer && (pointer->x != park.x || pointer->y != park.y)) park_pointer();
}

Image Game::wait_for_screen_with_pointer_parked(const std::function<bool(const Image&)>& shows,
                                                const std::string& what) const {
    return wait_for_screen(
        [&](const Image& shot) {
            // The picture decides, not the pointer's real position, because the game may not have
            // drawn the pointer at its new place yet. A picture without the parked pointer is
            // turned down before `shows` sees it, so the condition can rely on the pointer being
            // out of the way.
            if (shows_parked_pointer(shot)) return shows(shot);
            keep_pointer_parked();
            return false;
        },
        what + ", the pointer parked");
}

Image Game::wait_until_drawn() const {
    return wait_for_screen([](const Image& shot) { return !has_one_colour(shot); },
                           "anything but a single colour");
}

Ending Game::wait_for_end() {
    const auto ending = process_->wait_for(patience_);
    if (!ending) {
        // The picture has to be taken before the kill, which takes the window away. After
        // let_go_of_the_display there is no connection to take it with.
        if (client_)
            if (auto shot = grab_picture()) shot->save_png(folder_.file(kLastScreenName));
        process_->stop(SIGKILL);
        throw std::runtime_error(with_error_output("the game did not end in time; killed it"));
    }
    return *ending;
}

int Game::wait_for_exit() {
    const Ending ending = wait_for_end();
    // wait_for_end returns a death by signal like any other ending; here it is an error, since
    // there is no exit code to give back.
    if (!ending.exited) throw std::runtime_error(with_error_output("the game died of " + ending.describe()));
    return ending.code;
}

std::vector<std::string> Game::window_class() const { return client_->class_of(window_); }

std::vector<unsigned long> Game::window_icon() const { return client_->icon_of(window_); }

Spot Game::position() const { return client_->position_of(window_); }

WindowId Game::lay_window_over() const { return client_->lay_over(window_); }

void Game::take_window_away(WindowId cover) const { client_->take_away(cover); }

std::string Game::error_output() const {
    return folder_.exists(kStderrName) ? folder_.read(kStderrName) : std::string();
}

std::string Game::with_error_output(const std::string& message) const {
    std::string errors = error_output();
    if (errors.empty()) return message;
    // Keeps the end of a long output, where the last messages before a failure stand: of 5000
    // bytes, the last 2000 are shown after "...".
    if (errors.size() > kErrorOutputShown) errors = "..." + errors.substr(errors.size() - kErrorOutputShown);
    return message + "\n--- the game's error output ---\n" + errors;
}

}  // namespace harness
