// SPDX-License-Identifier: GPL-3.0-or-later
// The ends of a desktop session that are not the player's doing: a signal
// (SIGTERM at logout or from a task manager, SIGHUP from a closed terminal,
// SIGINT from Ctrl+C, SIGQUIT from Ctrl+\, any other whose default would end
// the process) and the X display going away (the server shut down or
// killed, the client killed with xkill).
//
// A signal ends the game as the window's close button does: the handler
// only notes it, and Allegro's timer thread hands it on to the close
// button's action, so that the game's own loops close the record and write
// the settings.  A second signal, or a game still running two seconds after
// the first, ends the process at once; a settings write still on its way to
// the disk then gets a few seconds more, and a game that has saved
// everything ends as the signal asked.  A lost display cannot wait for the
// game's loops, which may be stuck in the X library: the thread that finds
// the connection gone saves what must be saved and ends the process there.
#ifndef QUARVELIN_SESSION_END_H
#define QUARVELIN_SESSION_END_H

namespace session_end {

// The exit status when the X display was lost, and when the connection to
// it ended because memory ran out (as every start-up failure for want of
// memory does).
constexpr int EXIT_DISPLAY_LOST = 3;
constexpr int EXIT_NO_MEMORY = 255;

// Notes the handlers of the crash signals before Allegro starts, which
// replaces them with its own.
void note_crash_handlers();

// Replaces Allegro's handlers of SIGTERM, SIGHUP, SIGINT and SIGQUIT (also
// where SIGINT came ignored), catches the other signals whose default would
// end the game (SIGUSR1, SIGUSR2, an outside SIGALRM and the rest) unless
// the game was started with them handled or ignored, puts back the crash
// signals' handlers noted before, and ignores SIGPIPE, so that a write to a
// closed connection fails instead of killing the game.  Call right after
// Allegro has started: it installs its own handlers then.
void catch_signals();

// Hands a caught signal on to `close_button` once, from the game's
// background thread, which the signal wakes (or, where Allegro's own
// background thread runs, from its timer thread within a few
// milliseconds): the close button's action is made for a thread other than
// the game's.  Call once the timer runs.
void pass_signals_to(void (*close_button)());

// The signal that is ending the game, or 0.
int ending_signal();

// `status`, unless a signal is ending the game: then 128 plus the signal's
// number, as a shell reports a program ended by it, with one line on the
// error output.
int final_status(int status);

// What must be saved when the display is lost (the record closed, the
// settings written), what a hard exit must tidy away (a temporary file
// half written) and whether a save is still on its way to the disk.  The
// last two must be async-signal-safe.
void when_ending_at_once(void (*save_everything)(), void (*tidy_away)(), bool (*saving)());

// The game's last save is done: the record is closed and the settings are
// written.  What is left is tidying, which the deadline may cut short.
void everything_saved();

// From now on a lost X connection ends the game cleanly: saved, one line,
// EXIT_DISPLAY_LOST; no call goes into X again.
void watch_the_display();

}  // namespace session_end

#endif
