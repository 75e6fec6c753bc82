// SPDX-License-Identifier: GPL-3.0-or-later
// A private Xvfb for one test: tests run side by side without sharing a
// display, and never depend on the desktop of whoever runs them.
#ifndef QUARVELIN_HARNESS_X_SERVER_H
#define QUARVELIN_HARNESS_X_SERVER_H

#include "harness/child_process.h"

#include <memory>
#include <string>

namespace harness {

class XServer {
public:
    // Starts Xvfb with a 1024x768 24-bit screen and waits until it serves.
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display_name() const { return display_name_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::string display_name_;
};

}  // namespace harness

#endif
