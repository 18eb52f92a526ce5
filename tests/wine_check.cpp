// Checks the Wine prefix that wine.sh makes for the Windows tests, so that a
// window test never fails for a font the prefix lacks: Wine's own Marlett
// (the title bar's buttons) and Tahoma (behind the dialog font names), and
// the frames' Song face under both of its names, drawn from the installed
// Ming face rather than from a fallback.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "wide_text.h"

namespace {

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool Listed(HDC dc, std::wstring_view face, BYTE charset) {
    LOGFONTW query{};
    query.lfCharSet = charset;
    face.copy(query.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The full name that the font file itself gives to the face GDI picks for
// FACE, which is how a replacement shows what it stands for.
std::wstring FullNameOfPick(HDC dc, std::wstring_view face, BYTE charset) {
    LOGFONTW wanted{};
    wanted.lfHeight = -14;
    wanted.lfCharSet = charset;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    const HFONT font = CreateFontIndirectW(&wanted);
    const HGDIOBJ old = SelectObject(dc, font);
    std::wstring name;
    if (const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr); size > 0) {
        std::wstring buffer((size + 1) / sizeof(wchar_t) + 1, L'\0');
        auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        if (GetOutlineTextMetricsW(dc, size, metrics) != 0) {
            name = reinterpret_cast<const wchar_t*>(
                reinterpret_cast<const char*>(metrics) +
                reinterpret_cast<std::size_t>(metrics->otmpFullName));
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    return name;
}

struct Face {
    std::wstring_view name;
    BYTE charset;
    std::wstring_view fileNameHolds;  // empty: only listed is checked
};

}  // namespace

int main() {
    const Face faces[] = {
        {L"Marlett", SYMBOL_CHARSET, L""},
        {L"宋体", GB2312_CHARSET, L"AR PL UMing CN"},
        {L"SimSun", GB2312_CHARSET, L"AR PL UMing CN"},
        {L"Tahoma", DEFAULT_CHARSET, L""},
    };
    const HDC dc = GetDC(nullptr);
    int failures = 0;
    for (const Face& face : faces) {
        const std::string name = Utf8(face.name);
        if (!Listed(dc, face.name, face.charset)) {
            std::printf("FAIL: no font %s in the prefix\n", name.c_str());
            ++failures;
            continue;
        }
        if (!face.fileNameHolds.empty()) {
            const std::wstring picked = FullNameOfPick(dc, face.name, face.charset);
            if (picked.find(face.fileNameHolds) == std::wstring::npos) {
                std::printf("FAIL: %s is drawn with '%s', not %s\n", name.c_str(),
                            Utf8(picked).c_str(), Utf8(face.fileNameHolds).c_str());
                ++failures;
                continue;
            }
        }
        std::printf("ok: %s\n", name.c_str());
    }
    ReleaseDC(nullptr, dc);
    return failures == 0 ? 0 : 1;
}
