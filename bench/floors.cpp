// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a floor program on an X server of its own.
#include "floors.h"

#include <stdexcept>
#include <thread>

namespace bench {

namespace {

// Looks through the server's titled windows every 50 ms until one has exactly this title. It gives
// up with an exception when the program ends first or harness::kPatience runs out.
harness::WindowId wait_for_window(const harness::XServer& x, const std::string& title, harness::ChildProcess& process) {
    const harness::XClient client(x.display_name());
    const auto deadline = harness::Clock::now() + harness::kPatience;
    for (;;) {
        for (const harness::TitledWindow& window : client.titled_windows())
            if (window.title == title) return window.id;
        // Checked on each round, so a program that fails at start is reported at once instead of
        // after the whole wait.
        if (process.poll()) throw std::runtime_error(process.name() + " ended before its window appeared");
        if (harness::Clock::now() >= deadline) throw std::runtime_error("no window \"" + title + "\" appeared");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

// The server and the run folder are members declared before process_, so they exist when the
// program starts and are destroyed after it, also when the wait below throws.
Floor::Floor(const std::string& executable, const std::string& title) : x_(harness::Screen{1920, 1080}) {
    harness::SpawnOptions options;
    options.working_dir = run_.path();
    options.env = {{"DISPLAY", x_.display_name()}, {"HOME", run_.home()}};
    options.stderr_path = run_.file("stderr.log");
    process_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{executable}, options);
    window_ = wait_for_window(x_, title, *process_);
}

}  // namespace bench
