// The table of window cases (tests/window_cases.txt), read for the desktop
// front ends' drivers: standard C++ only, so that the Qt and the Win32
// driver share it. The table's head says what its lines mean; this only
// splits them into rows, steps and items, and knows nothing of a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel2::window_cases {

// A word, or a "quoted text" with its escapes undone.
struct Token {
    std::string text;
    bool quoted = false;
};

// One item of a line: its first word, then the rest.
struct Item {
    std::string word;
    std::vector<Token> args;
    // The arguments as plain texts, quoted or not.
    std::vector<std::string> texts() const;
};

struct Step {
    enum class Kind { Draws, Do, End };
    Kind kind;
    std::vector<Item> items;
    int line;
};

struct Case {
    std::string name;
    std::vector<Item> start;
    std::vector<Step> steps;
    int line;
};

struct Table {
    std::vector<std::pair<std::string, std::string>> captions;  // control, caption
    std::vector<std::string> chain;                             // Tab order, round
    std::vector<Case> cases;
    std::string captionOf(std::string_view control) const;
};

// Throws std::runtime_error naming the line of anything it cannot read.
Table Parse(std::string_view text);

// The table as built into the test program.
const Table& TheTable();

// One front end's expectations: the rows it cannot run, each with the
// reason. A line is `ROW | REASON`; `#` starts a comment line.
struct Expectation {
    std::string row;
    std::string reason;
};
std::vector<Expectation> ParseExpectations(std::string_view text);

// The u of a scripted draw: k/n draws index k of a category with draw
// count n; a plain number is u; nan and snan the quiet and the signalling
// NaN. (throw is the driver's to handle.)
float DrawValue(std::string_view text);

}  // namespace vantrel2::window_cases
