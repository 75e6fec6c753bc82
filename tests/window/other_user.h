// SPDX-License-Identifier: GPL-3.0-or-later
// Another user of the machine, for the tests that need one: the launcher's
// refusals of what is not the player's own, and the game run as a player
// whose files root's power would not hide.
#ifndef QUARVELIN_TESTS_OTHER_USER_H
#define QUARVELIN_TESTS_OTHER_USER_H

#include "harness/child_process.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace window_tests {

struct Owner {
    uid_t uid;
    gid_t gid;
};

// A user of the machine other than the player, with a group of its own:
// made for a test and removed after it, with root's power (through sudo
// when the tests run as a user).
class OtherUser {
public:
    OtherUser() : name_("quarvelin-other-" + std::to_string(getpid())) {
        if (getpwnam(name_.c_str())) remove();  // left by a test run that was killed
        harness::run_as_root({"/usr/sbin/useradd", "--system", "--no-create-home", "--user-group", "--shell",
                              "/usr/sbin/nologin", name_});
        const passwd* entry = getpwnam(name_.c_str());
        if (!entry) throw std::runtime_error("useradd made no user " + name_);
        owner_ = {entry->pw_uid, entry->pw_gid};
    }
    ~OtherUser() {
        try {
            remove();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    const std::string& name() const { return name_; }
    Owner owner() const { return owner_; }

private:
    void remove() const { harness::run_as_root({"/usr/sbin/userdel", name_}); }

    std::string name_;
    Owner owner_{};
};

}  // namespace window_tests

#endif
