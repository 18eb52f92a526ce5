#include "wrapped_text.h"

#include <usp10.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace vantrel2::win32 {
namespace {

// Break opportunities are looked for a stretch at a time, with this much
// text on either side for the rules to see.
constexpr int kStretch = 128;
constexpr int kContext = 32;

// The line-breaking properties of text[from, to) in a text of that length,
// as the system's rules give them with the text around as context.
std::vector<SCRIPT_LOGATTR> BreaksOf(const wchar_t* text, int length, int from, int to) {
    const int begin = std::max(0, from - kContext);
    const int end = std::min(length, to + kContext);
    std::vector<SCRIPT_LOGATTR> breaks(static_cast<std::size_t>(end - begin));
    // No particular script, as the edit control's own procedure asks.
    const SCRIPT_ANALYSIS analysis{};
    ScriptBreak(text + begin, end - begin, &analysis, breaks.data());
    return {breaks.begin() + (from - begin), breaks.begin() + (to - begin)};
}

// An EDITWORDBREAKPROC with the answers of the control's own: WB_LEFT the
// nearest break opportunity before index (0 when there is none), WB_RIGHT
// the first at or after it, WB_ISDELIMITER whether the character is white
// space. The control asks with count the characters it gives.
int CALLBACK LocalWordBreak(LPWSTR text, int index, int count, int action) {
    switch (action) {
        case WB_LEFT:
            for (int high = std::min(index, count) - 1; high > 0; high -= kStretch) {
                const int low = std::max(1, high - kStretch + 1);
                const std::vector<SCRIPT_LOGATTR> breaks = BreaksOf(text, count, low, high + 1);
                for (int at = high; at >= low; --at) {
                    if (breaks[static_cast<std::size_t>(at - low)].fSoftBreak) return at;
                }
            }
            return 0;
        case WB_RIGHT:
            if (count <= 0) return 0;
            for (int low = std::max(index, 0); low < count; low += kStretch) {
                const int high = std::min(count, low + kStretch);
                const std::vector<SCRIPT_LOGATTR> breaks = BreaksOf(text, count, low, high);
                for (int at = low; at < high; ++at) {
                    if (text[at] == L'\0' ||
                        breaks[static_cast<std::size_t>(at - low)].fSoftBreak) {
                        return at;
                    }
                }
            }
            return std::max(index, count);
        case WB_ISDELIMITER:
            return index >= 0 && index < count &&
                   BreaksOf(text, count, index, index + 1)[0].fWhiteSpace;
        default:
            return 0;
    }
}

// Where the piece that starts at start ends: never inside a surrogate pair
// or a line break.
std::size_t PieceEnd(std::wstring_view text, std::size_t start) {
    std::size_t end = std::min(text.size(), start + kPieceLength);
    if (end < text.size() && ((IS_HIGH_SURROGATE(text[end - 1]) && IS_LOW_SURROGATE(text[end])) ||
                              (text[end - 1] == L'\r' && text[end] == L'\n'))) {
        ++end;
    }
    return end;
}

}  // namespace

void UseLocalWordBreaks(HWND edit) {
    SendMessageW(edit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&LocalWordBreak));
}

void SetWrappedText(HWND edit, std::wstring_view text) {
    std::size_t end = PieceEnd(text, 0);
    SetWindowTextW(edit, std::wstring(text.substr(0, end)).c_str());
    if (end == text.size()) return;

    SendMessageW(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    while (end < text.size()) {
        const std::size_t next = PieceEnd(text, end);
        const std::wstring piece(text.substr(end, next - end));
        SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
        end = next;
    }
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
}

}  // namespace vantrel2::win32
