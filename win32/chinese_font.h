// The window's default user-interface font: the system's message font, made
// sure to show Simplified Chinese.
#pragma once

#include <windows.h>

#include "owned.h"

namespace vantrel2::win32 {

// The system's message font at the dpi, asked for with the Chinese
// character set. Where the face that gives has no glyphs for the window's
// captions (an English Windows, whose message face leans on font linking
// for Chinese; Wine's Tahoma), the first Chinese face that has them, at the
// same size and weight.
Font MakeChineseMessageFont(UINT dpi);

}  // namespace vantrel2::win32
