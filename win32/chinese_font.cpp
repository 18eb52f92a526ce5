#include "chinese_font.h"

#include <array>
#include <string>
#include <vector>

#include "dpi.h"
#include "layout.h"

namespace vantrel2::win32 {
namespace {

// Tried in turn after the message face: the Chinese user-interface faces
// of Windows 8 and of Windows 7, the Song face that every Windows has, and
// at last whatever face the font mapper gives for the character set.
constexpr std::array<const wchar_t*, 4> kChineseFaces{L"Microsoft YaHei UI", L"Microsoft YaHei",
                                                      L"宋体", L""};

// Every caption that the font draws.
const std::wstring& Captions() {
    static const std::wstring captions = [] {
        std::u16string all;
        for (const layout::ControlRow& row : layout::kControls) all += row.caption;
        for (const layout::BoxRow& box : layout::kBoxes) all += box.caption;
        return std::wstring(all.begin(), all.end());
    }();
    return captions;
}

bool HasEveryGlyph(HFONT font, const std::wstring& text) {
    const HDC screen = GetDC(nullptr);
    std::vector<WORD> glyphs(text.size());
    DWORD found = GDI_ERROR;
    {
        const Selected selected(screen, font);
        found = GetGlyphIndicesW(screen, text.c_str(), static_cast<int>(text.size()),
                                 glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    }
    ReleaseDC(nullptr, screen);
    if (found == GDI_ERROR) return false;
    for (const WORD glyph : glyphs) {
        if (glyph == 0xFFFF) return false;
    }
    return true;
}

}  // namespace

Font MakeChineseMessageFont(UINT dpi) {
    LOGFONTW wanted = dpi::MessageFont(dpi);
    wanted.lfCharSet = static_cast<BYTE>(layout::kChineseCharset);
    Font font(CreateFontIndirectW(&wanted));
    for (const wchar_t* face : kChineseFaces) {
        if (HasEveryGlyph(font.get(), Captions())) break;
        lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
        font.reset(CreateFontIndirectW(&wanted));
    }
    return font;
}

}  // namespace vantrel2::win32
