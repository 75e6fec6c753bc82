// SPDX-License-Identifier: GPL-3.0-or-later
// A line-by-line reader of allegro.cfg with Allegro's rules.
#include "harness/config_file.h"

#include <sstream>

namespace harness {

namespace {

// Turns configuration text into a map from section to key to value, which has_section and value
// then look up without changing it. parse goes through the lines once and carries the current
// section along, so a key given twice keeps its last value and a repeated header adds to the
// earlier section.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

ConfigFile ConfigFile::parse(const std::string& text) {
    ConfigFile config;
    std::string section;  // entries before the first header belong to ""
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trimmed(line.substr(1, line.size() - 2));
            // The lookup creates the section, so has_section also finds one without entries.
            config.sections_[section];
            continue;
        }
        // The first "=" splits the line: "a = b = c" gives key "a" and value "b = c".
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        config.sections_[section][trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return config;
}

bool ConfigFile::has_section(const std::string& section) const {
    return sections_.count(section) != 0;
}

std::optional<std::string> ConfigFile::value(const std::string& section, const std::string& key) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    const auto k = s->second.find(key);
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

}  // namespace harness
