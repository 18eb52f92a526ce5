// Long texts in the multi-line edit that wraps them, Text2.
//
// The system's edit control wraps a paragraph line by line, and for every
// line it first measures the whole rest of the paragraph. So a result of
// one long paragraph, set at once, costs time in the square of its length
// (under Wine minutes for 160,000 characters); appended piece by piece at
// its end, each piece costs only its own lines, the rest of the paragraph
// being no more than the piece.
// The control's own word-break procedure finds break opportunities with the
// system's line-breaking rules over the whole text, again after every
// change; the one installed here asks the same rules about a short stretch
// around the place in question, so a piece costs the same at any length.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

namespace vantrel2::win32 {

// Characters per appended piece. Each piece costs the control a pass over
// its bookkeeping of the whole text (its length, its list of lines), and
// each of its lines a measure of the rest of the piece: some hundreds of
// characters keep both small.
inline constexpr std::size_t kPieceLength = 512;

// Gives a multi-line edit the word-break procedure above. Installing one
// makes the control lay its whole text out again, so this is done while
// it is still empty.
void UseLocalWordBreaks(HWND edit);

// Replaces the whole text of a multi-line edit with ES_AUTOVSCROLL (without
// it the control refuses text that does not fit), as WM_SETTEXT does: the
// caret at the start, the first line shown, nothing to undo, unmodified.
void SetWrappedText(HWND edit, std::wstring_view text);

}  // namespace vantrel2::win32
