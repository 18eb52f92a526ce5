/*
 * Turns a line-based text of window cases into a Table, and a second text into expectations paired
 * with reasons. Parse cuts the text into lines, Tokens cuts a line into words, and then Items
 * groups the words into items or Expand unrolls name ranges. Lines that start, drive or end a case
 * attach to the latest `case` line, so line order matters. Malformed lines throw
 * std::runtime_error, so no half-read table comes back.
 */
#include "window_cases.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace vantrel2::window_cases {

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("window_cases.txt:" + std::to_string(line) + ": " + what);
}

// '\r' counts as blank because lines are cut at '\n' only; text with CRLF endings reads the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A line's tokens, with `;` as a token of its own (an unquoted one).
std::vector<Token> Tokens(std::string_view line, int number) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (IsBlank(c)) {
            ++at;
        } else if (c == '#') {
            break;
        } else if (c == ';') {
            tokens.push_back({";", false});
            ++at;
        } else if (c == '"') {
            // The quoted flag keeps a text apart from bare words, so "do" with quotes around a `;`
            // yields an argument, not a separator.
            Token token{{}, true};
            for (++at;; ++at) {
                if (at >= line.size()) Fail(number, "a text without its closing quote");
                if (line[at] == '"') break;
                // A backslash takes the next character literally, except that \n becomes a
                // newline; this is how a text holds a quote or a backslash.
                if (line[at] == '\\' && at + 1 < line.size()) {
                    const char next = line[++at];
                    token.text += next == 'n' ? '\n' : next;
                } else {
                    token.text += line[at];
                }
            }
            ++at;
            tokens.push_back(std::move(token));
        } else {
            // A bare word also ends at a quote, a `;` or a `#`, so a;b gives three tokens without
            // any blanks.
            const std::size_t end = line.find_first_of(" \t\r;#\"", at);
            tokens.push_back({std::string(line.substr(at, end - at)), false});
            at = end == std::string_view::npos ? line.size() : end;
        }
    }
    return tokens;
}

// Groups tokens into items split at bare `;`: the first token names the item, the rest are its
// arguments. `a 1 ; b` gives a with argument 1, then b with none. Leading, trailing or doubled `;`
// add no empty items.
std::vector<Item> Items(const std::vector<Token>& tokens, std::size_t from, int number) {
    std::vector<Item> items;
    bool open = false;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        if (!tokens[i].quoted && tokens[i].text == ";") {
            open = false;
        } else if (!open) {
            if (tokens[i].quoted) Fail(number, "an item begins with a text");
            items.push_back({tokens[i].text, {}});
            open = true;
        } else {
            items.back().args.push_back(tokens[i]);
        }
    }
    return items;
}

// Check20..Check1: the names from one to the other, counting the last number
// in the name (Text1(60)..Text1(0) counts the 60 down).
void Expand(std::string_view word, std::vector<std::string>& out, int number) {
    const std::size_t dots = word.find("..");
    if (dots == std::string_view::npos) {
        out.emplace_back(word);
        return;
    }
    // Splits a name around its last run of digits and returns that number. Text1(60) gives stem
    // "Text1(", value 60 and tail ")"; the 1 stays in the stem. A number too large for int fails
    // like a missing one.
    const auto split = [&](std::string_view name, std::string& stem, std::string& tail) {
        const std::size_t last = name.find_last_of("0123456789");
        if (last == std::string_view::npos) Fail(number, "a range without numbers");
        const std::size_t before = name.find_last_not_of("0123456789", last);
        const std::size_t digits = before == std::string_view::npos ? 0 : before + 1;
        stem = name.substr(0, digits);
        int value = 0;
        const auto [end, error] =
            std::from_chars(name.data() + digits, name.data() + name.size(), value);
        if (error != std::errc()) Fail(number, "a range without numbers");
        tail = std::string(end, name.data() + name.size());
        return value;
    };
    std::string stem, tail, stem2, tail2;
    const int from = split(word.substr(0, dots), stem, tail);
    const int to = split(word.substr(dots + 2), stem2, tail2);
    // Only the number may differ between the two ends, since the names in between are rebuilt from
    // one stem and one tail.
    if (stem != stem2 || tail != tail2) Fail(number, "a range between different names");
    const int step = from <= to ? 1 : -1;
    // The exit test sits after the push, so both ends are included and equal ends give one name.
    // Leading zeros are not kept: A01..A03 gives A1, A2, A3.
    for (int i = from;; i += step) {
        out.push_back(stem + std::to_string(i) + tail);
        if (i == to) break;
    }
}

}  // namespace

std::vector<std::string> Item::texts() const {
    std::vector<std::string> out;
    for (const Token& token : args) out.push_back(token.text);
    return out;
}

// The first caption listed for a control wins; an unknown control throws rather than giving an
// empty text.
std::string Table::captionOf(std::string_view control) const {
    for (const auto& [name, caption] : captions) {
        if (name == control) return caption;
    }
    throw std::runtime_error("no caption for " + std::string(control));
}

Table Parse(std::string_view text) {
    Table table;
    int number = 0;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank and comment lines are skipped, so that error messages give the true
        // line of the text.
        ++number;
        const std::vector<Token> tokens = Tokens(line, number);
        if (tokens.empty()) continue;
        const std::string& word = tokens[0].text;
        if (word == "caption") {
            if (tokens.size() != 3 || !tokens[2].quoted) Fail(number, "caption CONTROL \"TEXT\"");
            table.captions.emplace_back(tokens[1].text, tokens[2].text);
        } else if (word == "chain") {
            for (std::size_t i = 1; i < tokens.size(); ++i)
                Expand(tokens[i].text, table.chain, number);
        } else if (word == "case") {
            std::string name;
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                // Words are joined by single spaces, so names that differ only in spacing count as
                // duplicates below.
                name += (i > 1 ? " " : "") + tokens[i].text;
            }
            if (name.empty()) Fail(number, "a case without a name");
            for (const Case& other : table.cases) {
                if (other.name == name) Fail(number, "a second case named " + name);
            }
            table.cases.push_back({name, {}, {}, number});
        } else if (table.cases.empty()) {
            Fail(number, "`" + word + "` before the first case");
        } else if (word == "start") {
            Case& row = table.cases.back();
            // The start state must come before the steps. A further `start` line before them
            // replaces the earlier one instead of adding to it.
            if (!row.steps.empty()) Fail(number, "start after the row's first step");
            row.start = Items(tokens, 1, number);
        } else if (word == "draws") {
            // The whole line becomes one item with the remaining tokens as arguments; unlike `do`
            // and `end`, it is not split at `;`.
            Item draws{"draws", {tokens.begin() + 1, tokens.end()}};
            table.cases.back().steps.push_back({Step::Kind::Draws, {draws}, number});
        } else if (word == "do" || word == "end") {
            table.cases.back().steps.push_back({word == "do" ? Step::Kind::Do : Step::Kind::End,
                                                Items(tokens, 1, number), number});
        } else {
            Fail(number, "unknown line `" + word + "`");
        }
    }
    return table;
}

std::vector<Expectation> ParseExpectations(std::string_view text) {
    std::vector<Expectation> out;
    const auto trim = [](std::string_view s) {
        while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
        while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
        return std::string(s);
    };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        // The first bar with a space on both sides divides the line, so the reason may contain
        // more of them. As the line is already trimmed, a bar at either end does not match and the
        // line is rejected.
        const std::size_t bar = line.find(" | ");
        if (bar == std::string::npos)
            throw std::runtime_error("expectation without reason: " + line);
        out.push_back({trim(std::string_view(line).substr(0, bar)),
                       trim(std::string_view(line).substr(bar + 3))});
    }
    return out;
}

// Without extern, a const at namespace scope would have internal linkage.
extern const std::string_view kTableText;

const Table& TheTable() {
    // Parsed on the first call and shared afterwards. If Parse throws, the static stays
    // uninitialized and the next call parses again.
    static const Table table = Parse(kTableText);
    return table;
}

// Reads a draw as nan, snan, a whole number, or a fraction k/n meaning the middle of the k-th of n
// equal cells, counted from 0: 3/8 gives 3.5 / 8 = 0.4375. The half keeps the value off the cell's
// edges, where rounding could tip it into a neighbour.
float DrawValue(std::string_view text) {
    if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (text == "snan") return std::numeric_limits<float>::signaling_NaN();
    const std::size_t slash = text.find('/');
    const auto number = [&](std::string_view part) {
        // Whole numbers only: from_chars for floats is missing from older
        // C++ libraries, and no row needs more.
        int whole = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), whole);
        // The whole part must be used up, so "1.5", "2x", an empty part and a second slash all
        // throw.
        if (error != std::errc() || end != part.data() + part.size()) {
            throw std::runtime_error("not a draw: " + std::string(text));
        }
        return static_cast<float>(whole);
    };
    if (slash == std::string_view::npos) return number(text);
    return (number(text.substr(0, slash)) + 0.5f) / number(text.substr(slash + 1));
}

}  // namespace vantrel2::window_cases
