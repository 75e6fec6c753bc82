// SPDX-License-Identifier: GPL-3.0-or-later
// mkdata run as the build runs it, writing into a scratch folder of the test.
#ifndef ASSET_TESTS_MKDATA_RUN_H
#define ASSET_TESTS_MKDATA_RUN_H

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class Mkdata : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mkdata-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs mkdata with `args`; returns its exit status.
    static int run(const std::string& args) {
        const int status = std::system(("'" MKDATA_PATH "' " + args + " 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir;
};

#endif
