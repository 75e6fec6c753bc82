// SPDX-License-Identifier: GPL-3.0-or-later
// The folder a test runs the game in: the game's working directory (asset
// pack, allegro.cfg, games.txt) and a private HOME whose ALSA set-up sends all
// sound to a file, so that a run never blocks on, or plays through, a sound
// card and a test can look at what was played.
#ifndef QUARVELIN_HARNESS_RUN_FOLDER_H
#define QUARVELIN_HARNESS_RUN_FOLDER_H

#include <string>

namespace harness {

class RunFolder {
public:
    RunFolder();
    // Removes the folder, unless QUARVELIN_KEEP_RUN_FOLDERS is set in the
    // environment (for looking at a failed run).
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;
    std::string home() const;
    // Where ALSA writes what the game plays: raw unsigned 16-bit samples.
    std::string audio_capture() const;

    void copy_in(const std::string& source, const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    bool exists(const std::string& name) const;
    // Throws when the file is missing.
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

// The whole content of a file; throws when it cannot be read.
std::string read_file(const std::string& path);
// Makes the file hold exactly `bytes`; throws when it cannot be written.
void write_file(const std::string& path, const std::string& bytes);

}  // namespace harness

#endif
