// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary run folders with a private HOME whose ALSA output goes to a file.
#include "harness/run_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace harness {

namespace fs = std::filesystem;

namespace {

// Gives each run a fresh folder and moves whole files in and out of it as unchanged bytes. The
// constructor makes the folder, then the home inside it, then the ALSA set-up in that home, an
// order write_file needs because it creates no folders. Names passed to the methods are joined to
// the folder's path by file, and failed reads and writes throw.
std::string make_temporary_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvelin-run-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp " + pattern + ": " + strerror(errno));
    return pattern;
}

std::string alsa_to_file(const std::string& capture) {
    // The "!" replaces ALSA's default device instead of merging with it, and the null slave needs
    // no sound card.
    return "pcm.!default {\n"
           "  type file\n"
           "  slave.pcm \"null\"\n"
           "  file \"" + capture + "\"\n"
           "  format \"raw\"\n"
           "}\n";
}

}  // namespace

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, since the stream stays failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    // An empty file makes this insertion set content's failbit, yet str() still returns the empty
    // string.
    content << in.rdbuf();
    return content.str();
}

RunFolder::RunFolder() : path_(make_temporary_folder()) {
    fs::create_directory(home());
    write_file(home() + "/.asoundrc", alsa_to_file(audio_capture()));
}

RunFolder::~RunFolder() {
    if (std::getenv("QUARVELIN_KEEP_RUN_FOLDERS")) return;
    // With an error code, remove_all reports filesystem errors there instead of throwing out of
    // the destructor, which would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string RunFolder::file(const std::string& name) const { return path_ + "/" + name; }

std::string RunFolder::home() const { return file("home"); }

std::string RunFolder::audio_capture() const { return file("audio.raw"); }

void RunFolder::copy_in(const std::string& source, const std::string& name) const {
    // The source is read first, so a missing one throws before the target is created or emptied.
    write(name, read_file(source));
}

void RunFolder::write(const std::string& name, const std::string& bytes) const {
    write_file(file(name), bytes);
}

bool RunFolder::exists(const std::string& name) const { return fs::exists(file(name)); }

std::string RunFolder::read(const std::string& name) const { return read_file(file(name)); }

}  // namespace harness
