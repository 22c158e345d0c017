#pragma once
// `shopfloor format`: the one layout of content files, so that their diffs stay small.
//   - one property per line, indented by two spaces per level;
//   - an array of numbers (a vector, a colour, a size) on one line: "position": [0, 0, 2.5];
//   - every other non-empty array one element per line; empty ones as [] and {};
//   - keys in the order written, numbers and strings as they are (no value changes).
#include <string>
#include <vector>

namespace sf::app {

// The formatted text of a JSON document, or false with the parse fault in *error.
bool formatContentText(const std::string& text, std::string& out, std::string* error);

// format [--check] [--content DIR]: rewrites every .json file under DIR in the layout
// above; with --check, lists the files that are not and exits 1 if any. Exit 2 for a file
// that is not JSON.
int runFormat(const std::vector<std::string>& args);

}  // namespace sf::app
