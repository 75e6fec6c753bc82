// SPDX-License-Identifier: GPL-3.0-or-later
// X displays the game cannot use, for the tests of a start without one.
#ifndef QUARVELIN_WINDOW_UNUSABLE_DISPLAY_H
#define QUARVELIN_WINDOW_UNUSABLE_DISPLAY_H

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace window_tests {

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

}  // namespace window_tests

#endif
