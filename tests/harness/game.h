// SPDX-License-Identifier: GPL-3.0-or-later
// The game as a test drives it: started in a run folder on a private X
// server, then pressed, clicked, closed, looked at, and waited for, whatever
// screen it shows.  Every wait polls for its condition and gives up after
// the launch's patience (kPatience unless set) with an exception, which the
// test reports as a failure.
//
//     harness::XServer x;
//     harness::RunFolder run;
//     run.copy_in(pack_path, "data.dat");
//     harness::Game game(x, run, game_path);
//     game.wait_until_drawn().save_png("/tmp/first-screen.png");
//     game.press_key("Escape");
//     EXPECT_EQ(game.wait_for_exit(), 0);
#ifndef QUARVELIN_HARNESS_GAME_H
#define QUARVELIN_HARNESS_GAME_H

#include "harness/child_process.h"
#include "harness/image.h"
#include "harness/pointer.h"
#include "harness/run_folder.h"
#include "harness/x_client.h"
#include "harness/x_server.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

struct LaunchOptions {
    // Put before the game's path, e.g. {"faketime", "2026-01-01 00:00:00"}.
    std::vector<std::string> prefix;
    std::vector<std::pair<std::string, std::string>> env;
    // Put after the game's path.  The picture at its own size unless a test
    // asks for more: every test reads it at that size.
    std::vector<std::string> arguments = {"--scale", "1"};
    // How long each wait for the game lasts: longer for a game run under a
    // tool that slows it many times, such as valgrind.
    std::chrono::milliseconds patience = kPatience;
};

// Where the game's 640x480 picture lies in its window: enlarged `factor`
// times (each pixel a factor x factor block) with its top-left corner at
// `offset`.  Tests speak of the picture's pixels; Game turns them into the
// window's.
struct View {
    int factor = 1;
    Spot offset{0, 0};
};

class Game {
public:
    static constexpr const char* kTitle = "Quarvelin 0.5";
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // Starts `executable` with the run folder as working directory and waits
    // until its window is on screen.
    Game(const XServer& x, const RunFolder& folder, const std::string& executable,
         const LaunchOptions& options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    WindowId window() const { return window_; }
    // What the test expects the window to show now; clicks, the parked
    // pointer and every picture of the game follow it.
    void set_view(const View& view) { view_ = view; }
    const View& view() const { return view_; }
    // The process started: the game, or the first program of the prefix.
    pid_t pid() const { return process_->pid(); }
    std::string title() const;
    Size size() const;

    // `key` is an X key name as xdotool takes it: "Escape", "Return", "j".
    void press_key(const std::string& key) const;
    // The key pressed on the keyboard as a player presses it: it goes to
    // whichever window has the keyboard focus, not straight to the game's.
    void press_key_at_focus(const std::string& key) const;
    // A left button pressed at window position (x, y) as a player presses
    // it, then the pointer parked: the button is held for 150 ms, as a hand
    // holds it (tap is the press and release that come together), and it is
    // released 100 ms before the pointer leaves (a button left while the GUI
    // still sees it held is no click).
    void press_button(int x, int y) const;
    // A left click at window position (x, y) whose press and release reach
    // the game together, as a touchpad's tap or a remote desktop's click
    // does; `taps` of them 100 ms apart, as a double tap.  The pointer then
    // rests there 100 ms before it is parked: the game reads where it is
    // as it handles the press, and a pointer gone already is no click.
    void tap(int x, int y, int taps = 1) const;
    // A left click at window position (x, y) after which the pointer stays
    // there, as a hand that clicks and goes on with the keyboard leaves
    // it: not parked, so take no picture of that spot.
    void click_and_stay(int x, int y) const;
    // Taps at the window positions in turn, the pointer going on to the
    // next at once, as a remote desktop delivers clicks held up by a slow
    // link; then the pointer rests and is parked as after tap.
    void tap_one_after_another(const std::vector<Spot>& places) const;
    // Moves the pointer to kPointerPark, where it covers nothing a test reads.
    void park_pointer() const;
    // Moves the pointer through the window positions one after another, as
    // a hand does, and leaves it at the last one.
    void move_pointer_through(const std::vector<Spot>& path) const;
    // A drag in two halves, so that a test can wait between them for what
    // the held button does: the left button pressed at (from_x, from_y) and
    // the pointer moved, still held, to (to_x, to_y); then the button let go
    // where the pointer is.
    void hold_button_and_move(int from_x, int from_y, int to_x, int to_y) const;
    void release_button() const;
    // Presses the keys one after another in one go, as quickly as a player
    // taps them: a falling block takes them all before it falls a step.
    void press_keys(const std::vector<std::string>& keys) const;
    // The window's close button.
    void close() const;
    // A signal sent to the game, as `kill` sends it.
    void send_signal(int number) const;
    // The test lets go of the display before the display goes away (its
    // own connection would end the test with it); from then on only
    // wait_for_exit and error_output may be called.
    void let_go_of_the_display();
    // The game's connection closed by the server, as xkill does it; the
    // test lets go of the display too.
    void kill_client_from_x();
    // Another window takes the keyboard focus, as when the player turns to
    // another program; then the game's window gets it back.
    void lose_focus() const;
    void regain_focus() const;

    // The picture, read through the view, and the whole window as it is.
    // Throw when the window is gone.
    Image screenshot() const;
    Image window_shot() const;
    Rgb pixel(int x, int y) const;
    // Polls the screen until `shows` accepts it and returns that picture.
    // On timeout the last picture is saved in the run folder as
    // "last-screen.png" and the exception names `what`.
    Image wait_for_screen(const std::function<bool(const Image&)>& shows, const std::string& what) const;
    // The same on the screens where the game draws the pointer (from the
    // main menu on): also waits until the game has drawn it parked, so that
    // the picture holds it nowhere else.  The pointer is parked again
    // whenever X has it elsewhere: for a moment after the window opens the
    // game takes X's moves as relative ones and then puts X's pointer where
    // it believes the pointer is.
    Image wait_for_screen_with_pointer_parked(const std::function<bool(const Image&)>& shows,
                                              const std::string& what) const;
    // Waits until the window shows more than one colour.
    Image wait_until_drawn() const;

    // The exit code.  Throws when the game does not end in time (it is then
    // killed) or dies of a signal.
    int wait_for_exit();
    // How the game ended, exit or signal.  Throws when it does not end in
    // time (it is then killed).
    Ending wait_for_end();
    std::string error_output() const;

    // Parks the pointer again when X has it anywhere else; cheap enough to
    // call at every look at the screen.
    void keep_pointer_parked() const;

    // What X says of the window: its class (instance, class), its icon
    // (_NET_WM_ICON), its top-left corner on the screen.
    std::vector<std::string> window_class() const;
    std::vector<unsigned long> window_icon() const;
    Spot position() const;
    // Another program's window laid over the whole game window, and taken
    // away again.
    WindowId lay_window_over() const;
    void take_window_away(WindowId cover) const;

private:
    WindowId wait_for_window();
    // A point of the picture as the window shows it: the middle of its block.
    Spot in_window(int x, int y) const;
    // The pointer moved to window position (x, y), xdotool's `gesture` made
    // there, and the pointer parked.
    void gesture_then_park(int x, int y, const std::vector<std::string>& gesture) const;
    std::optional<Image> grab_picture() const;
    std::vector<std::pair<std::string, std::string>> x_env() const;
    void xdotool(std::vector<std::string> arguments) const;
    std::string with_error_output(const std::string& message) const;

    const XServer& x_;
    const RunFolder& folder_;
    std::unique_ptr<XClient> client_;
    std::unique_ptr<ChildProcess> process_;
    WindowId window_ = 0;
    View view_;
    std::chrono::milliseconds patience_;
};

}  // namespace harness

#endif
