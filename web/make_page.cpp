// make_page: writes vantrel2.html, the whole program as one page, at build
// time, from the layout tables that the desktop windows are built from.
//
//   make_page OUT.html ICON.png MODULE.js MODULE.wasm PAGE.js
//
// From 690 CSS pixels up every control is placed absolutely at its twips
// turned into CSS pixels (15 to the pixel, as at 96 dpi) and stacked as the
// tables say; narrower, the same controls are laid out for the width. The
// document's order is the tab order, and every control is named for screen
// readers as the desktop windows name it. The icon becomes the favicon, and
// the page's script and the module (its loader and its WebAssembly,
// deflated) are embedded, so the page asks nothing of the network or of any
// other file, and its Content-Security-Policy forbids it to.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout.h"

namespace {

using namespace vantrel2;
using namespace vantrel2::layout;

// What search engines show under the page's title.
constexpr std::u16string_view kPageDescription =
    u"Vantrel2：勾选组合选择，输入要发明的产品，按下“笨！快发明”，随机组合出新产品的点子。"
    u"一个文件，离线可用，无需安装。";

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-8 from the tables' UTF-16, escaped for HTML text and attributes.
std::string Html(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Base64(std::string_view bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

// SHA-256 (FIPS 180-4) of the bytes, for the hashes that the page's
// Content-Security-Policy allows its own script and style by.
std::string Sha256(std::string_view bytes) {
    static constexpr std::uint32_t kRound[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string data(bytes);
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    data += static_cast<char>(0x80);
    while (data.size() % 64 != 56) data += '\0';
    for (int shift = 56; shift >= 0; shift -= 8) data += static_cast<char>(bits >> shift);
    const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t block = 0; block < data.size(); block += 64) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t) {
            w[t] = 0;
            for (int k = 0; k < 4; ++k) {
                w[t] = (w[t] << 8) | static_cast<unsigned char>(data[block + 4 * t + k]);
            }
        }
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6],
                      k = h[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) +
                                     ((e & f) ^ (~e & g)) + kRound[t] + w[t];
            const std::uint32_t t2 =
                (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::uint32_t add[8] = {a, b, c, d, e, f, g, k};
        for (int i = 0; i < 8; ++i) h[i] += add[i];
    }
    std::string digest;
    for (std::uint32_t word : h) {
        for (int shift = 24; shift >= 0; shift -= 8) digest += static_cast<char>(word >> shift);
    }
    return digest;
}

// The bytes packed as raw DEFLATE (RFC 1951), which page.js unpacks: the
// module's texts at half their size, so that the page is that much less to
// read before its first frame.
std::string Deflate(std::string_view bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("cannot start deflate");
    }
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("cannot deflate the module");
    return out;
}

// A CSP source that allows exactly this inline text.
std::string HashSource(std::string_view text) { return "'sha256-" + Base64(Sha256(text)) + "'"; }

// A script inside <script> must not close the element early.
std::string Script(std::string code) {
    for (std::size_t at = 0; (at = code.find("</", at)) != std::string::npos; at += 3) {
        code.replace(at, 2, "<\\/");
    }
    return code;
}

std::string Pixels(int twips) { return std::to_string(twips / kTwipsPerPixel) + "px"; }

// The one place where twips become CSS pixels.
std::string Place(Twips t) {
    return "left:" + Pixels(t.left) + ";top:" + Pixels(t.top) + ";width:" + Pixels(t.width) +
           ";height:" + Pixels(t.height);
}

std::string Colour(Rgb c) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string out = "#";
    for (std::uint8_t v : {c.red, c.green, c.blue}) {
        out += kHex[v >> 4];
        out += kHex[v & 0xF];
    }
    return out;
}

// Stacking from the tables: the slots at the bottom, Text1(0) lowest, then
// the direct children of main from the bottom of kStackingTopmostFirst up.
int ZIndex(Control id) {
    for (std::size_t i = 0; i < kStackingTopmostFirst.size(); ++i) {
        if (kStackingTopmostFirst[i] == id) {
            return kSlotCount + static_cast<int>(kStackingTopmostFirst.size() - i);
        }
    }
    throw std::logic_error("a direct child of main missing from the stacking order");
}

// An id as a CSS selector: the slots' parentheses escaped.
std::string IdSelector(std::string_view id) {
    std::string out = "#";
    for (char c : id) {
        if (c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out;
}

std::string SlotId(int slot) { return "Text1(" + std::to_string(slot) + ")"; }

// The Chinese faces first, each system's under its own name (Windows,
// macOS and iOS, Android and Linux), so that no engine has to search for a
// face that writes Chinese; then the generic family.
constexpr std::string_view kInterfaceFaces =
    "\"Microsoft YaHei\",\"PingFang SC\",\"Noto Sans CJK SC\",\"WenQuanYi Micro Hei\",sans-serif";

// The direct children of main in tab order: each frame at the smallest tab
// index of the controls inside it.
std::vector<Control> TopLevelInTabOrder() {
    std::vector<std::pair<int, Control>> order;
    for (const ControlRow& row : kControls) {
        if (row.inFrame) continue;
        int first = row.tabIndex == kNoFocus ? 1 << 30 : row.tabIndex;
        for (const ControlRow& inner : kControls) {
            if (inner.inFrame && ContainerOf(inner.id) == row.id && inner.tabIndex != kNoFocus) {
                first = std::min(first, inner.tabIndex);
            }
        }
        if (row.id == Control::Frame6) {
            for (const BoxRow& box : kBoxes) first = std::min(first, box.tabIndex);
        }
        order.emplace_back(first, row.id);
    }
    std::sort(order.begin(), order.end());
    std::vector<Control> out;
    for (const auto& [first, id] : order) out.push_back(id);
    return out;
}

// The boxes of Frame6 in tab order.
std::vector<std::size_t> BoxesInTabOrder() {
    std::vector<std::size_t> out(kBoxes.size());
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = k;
    std::sort(out.begin(), out.end(),
              [](std::size_t a, std::size_t b) { return kBoxes[a].tabIndex < kBoxes[b].tabIndex; });
    return out;
}

// The word slots in tab order.
std::vector<int> SlotsInTabOrder() {
    std::vector<int> out(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) out[static_cast<std::size_t>(slot)] = slot;
    std::sort(out.begin(), out.end(),
              [](int a, int b) { return SlotTabIndex(a) < SlotTabIndex(b); });
    return out;
}

// From 690 CSS pixels up: the window exactly as on the desktop, every
// control absolutely placed at its twips.
std::string WindowStyle() {
    std::ostringstream css;
    const Twips client = kClientArea;
    css << "#main{position:relative;" << Place(client) << ";overflow:hidden}\n"
        << ":where(#main *){position:absolute}\n"
        << ".frame>.edge{left:0;right:0;top:7px;bottom:0;border:2px groove #f0f0f0}\n"
        << ".frame>.caption{left:8px;top:0}\n"
        << "label>input,label>span{position:static}\n"
        << "label>input{margin:0 3px 0 0}\n";
    for (const ControlRow& row : kControls) {
        css << IdSelector(row.name) << "{" << Place(row.place);
        if (!row.inFrame) css << ";z-index:" << ZIndex(row.id);
        css << "}\n";
    }
    for (std::size_t k = 0; k < kBoxes.size(); ++k) {
        css << "#Check" << k + 1 << "-label{" << Place(BoxPlace(kBoxes[k])) << "}\n";
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        css << IdSelector(SlotId(slot)) << "{" << Place(SlotPlace(slot)) << ";z-index:" << slot + 1
            << "}\n";
    }
    return css.str();
}

// Narrower than the window (a phone): the same controls laid out for the
// width, in tab order, every text at least 12 px and every target at least
// 44 x 44 px; the word slots still beneath Frame6, which hides them.
std::string PhoneStyle() {
    std::ostringstream css;
    css << "#main{position:relative;display:flex;flex-direction:column;gap:12px;padding:8px}\n"
        << ".frame{position:relative;z-index:" << kSlotCount + 1
        << ";border:2px groove #f0f0f0;padding:4px 8px 8px}\n"
        << ".frame>.edge{display:none}\n"
        << ".frame>.caption{display:block;padding:0;margin:0 0 6px}\n"
        << "input[type=text],textarea,button{display:block;width:100%;min-height:44px;"
           "font-size:16px}\n"
        << "textarea{height:88px}\n"
        << "#Frame6{display:grid;grid-template-columns:repeat(auto-fill,minmax(92px,1fr));"
           "gap:4px}\n"
        << "#Frame6>.caption{grid-column:1/-1}\n"
        << "label{min-height:44px;font-size:16px}\n"
        << "label>input{width:24px;height:24px;margin:0 6px 0 0;flex:none}\n"
        << "input.slot{position:absolute;left:16px;bottom:16px;width:60px;min-height:0;"
           "height:24px;z-index:0}\n";
    return css.str();
}

std::string Style() {
    std::ostringstream css;
    css << "html,body{margin:0;padding:0;background:" << Colour(kBackground) << "}\n"
        << "#main{background:" << Colour(kBackground) << ";font:9pt " << kInterfaceFaces
        << ";color:#000}\n"
        << ":where(#main *){box-sizing:border-box;margin:0;font:inherit}\n"
        << ".frame{background:" << Colour(kBackground) << "}\n"
        << ".frame>.caption{padding:0 2px;line-height:14px;white-space:nowrap;"
        << "background:" << Colour(kBackground) << ";font:bold " << kFrameFont.points << "pt \""
        << Html(kFrameFont.face) << "\",SimSun,\"Songti SC\",\"AR PL UMing CN\",serif}\n"
        << ".frame>.caption.navy{color:" << Colour(kFrameCaption) << "}\n"
        << "input[type=text],textarea{border:2px inset #f0f0f0;padding:0 2px;background:#fff;"
        << "color:#000}\n"
        << "textarea{resize:none;overflow:hidden;padding:1px 2px;white-space:pre-wrap;"
        << "overflow-wrap:anywhere}\n"
        << "button{padding:0}\n"
        << "label{display:flex;align-items:center;white-space:nowrap;cursor:default}\n"
        << "input.slot{background:" << Colour(kSlotBackground)
        << "}\n"
        // Read by screen readers, never drawn.
        << ".unseen{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);"
           "white-space:nowrap}\n"
        << "@media (min-width:690px){\n"
        << WindowStyle() << "}\n"
        << "@media not all and (min-width:690px){\n"
        << PhoneStyle() << "}\n"
        << "dialog{position:fixed;font:9pt " << kInterfaceFaces
        << ";min-width:240px;padding:12px 16px}\n"
        << "dialog p{white-space:pre-line;margin:0 0 12px}\n"
        << "dialog form{text-align:right}\n"
        << "dialog button{padding:2px 16px;min-height:24px}\n";
    return css.str();
}

// The controls in tab order, which is their order in the document, so that
// the browser's own order is the window's and no tabindex is needed: Text3,
// faming, Text2, the boxes, then the word slots.
std::string Controls() {
    std::ostringstream html;
    int lastTabIndex = 0;
    const auto inOrder = [&lastTabIndex](int tabIndex) {
        if (tabIndex <= lastTabIndex) {
            throw std::logic_error("the document's order is not the tab order");
        }
        lastTabIndex = tabIndex;
    };
    for (Control id : TopLevelInTabOrder()) {
        const ControlRow& row = Row(id);
        const std::string name(row.name);
        if (row.kind == Kind::PushButton) {
            inOrder(row.tabIndex);
            html << "<button type=\"button\" id=\"" << name << "\">" << Html(row.caption)
                 << "</button>\n";
            continue;
        }
        // A frame, a group named by its caption, with the controls of the
        // rows after it inside.
        html << "<div class=\"frame\" id=\"" << name << "\" role=\"group\" aria-labelledby=\""
             << name << "-caption\"><div class=\"edge\"></div>"
             << "<span class=\"caption" << (row.navyCaption ? " navy" : "") << "\" id=\"" << name
             << "-caption\">" << Html(row.caption) << "</span>\n";
        for (const ControlRow& inner : kControls) {
            if (!inner.inFrame || ContainerOf(inner.id) != row.id) continue;
            inOrder(inner.tabIndex);
            const std::string common = "id=\"" + std::string(inner.name) + "\" aria-labelledby=\"" +
                                       name + "-caption\" autocomplete=\"off\"";
            if (inner.kind == Kind::MultiLineEdit) {
                html << "<textarea " << common << " spellcheck=\"false\"></textarea>\n";
            } else {
                html << "<input type=\"text\" " << common
                     << (inner.tabIndex == 1 ? " autofocus" : "") << ">\n";
            }
        }
        if (row.id == Control::Frame6) {
            for (std::size_t k : BoxesInTabOrder()) {
                inOrder(kBoxes[k].tabIndex);
                html << "<label id=\"Check" << k + 1
                     << "-label\"><input type=\"checkbox\" id=\"Check" << k + 1 << "\"><span>"
                     << Html(kBoxes[k].caption) << "</span></label>\n";
            }
        }
        html << "</div>\n";
    }
    // The word slots, beneath Frame6: focusable and named as on the desktop,
    // never seen. They wait as text, which the parser only scans past, until
    // page.js makes them in this place as the module starts, once the window
    // is on the screen, or at a Tab that comes sooner: 61 text fields cost
    // the window's first drawing more than all the rest of it, even in a
    // template, where each is still made with its inner editor.
    html << "<script type=\"text/html\" id=\"slots\">\n";
    for (int slot : SlotsInTabOrder()) {
        inOrder(SlotTabIndex(slot));
        html << "<input type=\"text\" class=\"slot\" id=\"" << SlotId(slot) << "\" aria-label=\""
             << Html(kSlotAccessibleName) << slot
             << "\" autocomplete=\"off\" spellcheck=\"false\">\n";
    }
    html << "</script>\n";
    return html.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: make_page OUT.html ICON.png MODULE.js MODULE.wasm PAGE.js\n";
        return 2;
    }
    try {
        const std::string style = "\n" + Style();
        const std::string script = "\n" + Script(ReadFile(argv[5])) + "\n";
        // Kept packed until page.js starts it after the first paint, so
        // that nothing of it delays the window's drawing: the loader and
        // the WebAssembly after it, deflated, as Base64. page.js runs the
        // loader's very text, which the policy allows by its hash too, and
        // hands it the WebAssembly.
        const std::string module = "\n" + Script(ReadFile(argv[3])) + "\n";
        const std::string wasm = ReadFile(argv[4]);
        // No request at all: nothing but the page's own style and scripts,
        // its icon from a data URL, and WebAssembly compiled from the bytes
        // inside the module.
        const std::string policy = "default-src 'none'; script-src " + HashSource(script) + " " +
                                   HashSource(module) + " 'wasm-unsafe-eval'; style-src " +
                                   HashSource(style) +
                                   "; img-src data:; base-uri 'none'; form-action 'none'";
        std::ostringstream page;
        page << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
             << "<meta http-equiv=\"Content-Security-Policy\" content=\"" << policy << "\">\n"
             << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
             << "<meta name=\"description\" content=\"" << Html(kPageDescription) << "\">\n"
             << "<title>" << Html(kWindowCaption) << "</title>\n"
             << "<link rel=\"icon\" type=\"image/png\" href=\"data:image/png;base64,"
             << Base64(ReadFile(argv[2])) << "\">\n"
             << "<style>" << style << "</style>\n</head>\n<body>\n"
             << "<main id=\"main\">\n"
             << "<h1 class=\"unseen\">" << Html(kWindowCaption) << "</h1>\n"
             << Controls()
             // Where a press's result is told to screen readers: a live
             // region, read after whatever is being said, never seen and
             // never focused, so the focus stays on faming. A plain polite
             // region (a section to AT-SPI), not role="status" (a status
             // bar): Orca 48 lets through its filter of bursts only the
             // text changes of live sections, and Chromium tells the
             // region's change in the same burst as the word slots'.
             << "<div id=\"announce\" class=\"unseen\" aria-live=\"polite\" aria-atomic=\"true\" "
                "data-empty=\""
             << Html(kEmptyResultAnnouncement) << "\"></div>\n"
             << "</main>\n"
             // The message box of a failed press, as the desktop windows show it.
             << "<dialog id=\"message\" aria-labelledby=\"message-title\" "
                "aria-describedby=\"message-text\"><strong id=\"message-title\">Vantrel2</strong>"
                "<p id=\"message-text\"></p><form method=\"dialog\"><button>确定</button></form>"
                "</dialog>\n"
             << "<script>" << script << "</script>\n"
             << "<script type=\"application/octet-stream\" id=\"module\" data-loader=\""
             << module.size() << "\" data-size=\"" << module.size() + wasm.size() << "\">"
             << Base64(Deflate(module + wasm)) << "</script>\n"
             << "</body>\n</html>\n";
        std::ofstream out(argv[1], std::ios::binary);
        out << page.str();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "make_page: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
