#include "game_test.h"
#include "play_session.h"

#include "harness/child_process.h"
#include "harness/run_folder.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

namespace window_tests {
namespace {

using StartUp = GameTest<>;

// start() waits for a window titled exactly "Quarvelin 0.5" and fails,
// naming the titles it saw, when none appears.
TEST_F(StartUp, WindowOfTheGameIs640x480AndClosesCleanly) {
    put_good_pack();
    harness::Game& game = start();

    const harness::Size size = game.size();
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
    EXPECT_EQ(quit_with_close_button(), 0);
}

// ---------------------------------------------------------------------------
// Start-up without a display the game can use.

// An X display that lets no client in, on a display number of its own.
// Xlib first tries the display's abstract socket, which this process binds:
// either nobody listens there, so every connection is refused, or a server
// here answers every client with a refusal and a reason, which Xlib itself
// prints on the client's error output.
class UnusableDisplay {
public:
    enum class Kind { kNobodyListens, kRefusesEveryClient };
    static constexpr const char* kRefusal = "this test display lets no client in";

    explicit UnusableDisplay(Kind kind) {
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0) throw std::runtime_error("socket: " + std::string(strerror(errno)));
        bind_free_display_number();
        if (kind == Kind::kRefusesEveryClient) {
            if (listen(socket_, 4) != 0) throw std::runtime_error("listen: " + std::string(strerror(errno)));
            server_ = std::thread([this] { refuse_clients(); });
        }
    }
    ~UnusableDisplay() {
        // Wakes the server's accept, which then fails.
        shutdown(socket_, SHUT_RDWR);
        if (server_.joinable()) server_.join();
        close(socket_);
    }
    UnusableDisplay(const UnusableDisplay&) = delete;
    UnusableDisplay& operator=(const UnusableDisplay&) = delete;

    std::string name() const { return ":" + std::to_string(number_); }

private:
    // Far above the numbers Xvfb picks for the other tests; a number whose
    // socket is taken belongs to someone else, so the next one is tried.
    void bind_free_display_number() {
        for (int number = 700; number < 1000; number++) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(path)) continue;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, path.data(), path.size());  // sun_path[0] = 0: abstract
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
                number_ = number;
                return;
            }
        }
        throw std::runtime_error("no free display number between 700 and 999");
    }

    // The X protocol's answer to a client it does not let in: status 0, the
    // reason's length, protocol version 11.0, the length of what follows in
    // four-byte units, then the reason padded to four bytes.
    static std::string refusal() {
        std::string reason = kRefusal;
        const auto length = static_cast<unsigned char>(reason.size());
        reason.resize((reason.size() + 3) / 4 * 4, '\0');
        const auto units = static_cast<unsigned char>(reason.size() / 4);
        const char header[8] = {0, static_cast<char>(length), 11, 0, 0, 0, static_cast<char>(units), 0};
        return std::string(header, sizeof header) + reason;
    }

    void refuse_clients() {
        const std::string answer = refusal();
        for (;;) {
            const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) continue;
                return;  // shut down
            }
            char request[512];
            (void)!recv(client, request, sizeof request, 0);
            (void)!send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int socket_ = -1;
    int number_ = 0;
    std::thread server_;
};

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

}  // namespace
}  // namespace window_tests
