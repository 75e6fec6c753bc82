// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an Allegro configuration file (allegro.cfg) the way Allegro does:
// "[SECTION]" lines, "key = value" lines, '#' comments.
#ifndef QUARVELIN_HARNESS_CONFIG_FILE_H
#define QUARVELIN_HARNESS_CONFIG_FILE_H

#include <map>
#include <optional>
#include <string>

namespace harness {

class ConfigFile {
public:
    static ConfigFile parse(const std::string& text);

    bool has_section(const std::string& section) const;
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace harness

#endif
