// make_page: writes vantrel2.html, the whole program as one page, at build
// time, from the layout tables that the desktop windows are built from.
//
//   make_page OUT.html ICON.png MODULE.js PAGE.js
//
// Every control is placed absolutely at its twips turned into CSS pixels
// (15 to the pixel, as at 96 dpi), stacked and given its tab index as the
// tables say, named for screen readers as the desktop windows name it. The
// icon becomes the favicon, and page.js and the module (with its
// WebAssembly inside) are embedded, so the page asks nothing of the network
// or of any other file.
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

#include "layout.h"

namespace {

using namespace vantrel2;
using namespace vantrel2::layout;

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

// A script inside <script> must not close the element early.
std::string Script(std::string code) {
    for (std::size_t at = 0; (at = code.find("</", at)) != std::string::npos; at += 3) {
        code.replace(at, 2, "<\\/");
    }
    return code;
}

// The one place where twips become CSS pixels.
std::string Place(Twips t) {
    std::ostringstream css;
    css << "left:" << t.left / kTwipsPerPixel << "px;top:" << t.top / kTwipsPerPixel
        << "px;width:" << t.width / kTwipsPerPixel << "px;height:" << t.height / kTwipsPerPixel
        << "px";
    return css.str();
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

std::string Style() {
    std::ostringstream css;
    const Twips client = kClientArea;
    // The frames' face first, then the Song faces that each system has
    // under its own name, then any serif face.
    css << "html,body{margin:0;padding:0;background:" << Colour(kBackground)
        << ";overflow-x:hidden}\n"
        << "#main{position:relative;" << Place(client) << ";background:" << Colour(kBackground)
        << ";overflow:hidden;transform-origin:0 0;"
        << "font:9pt system-ui,\"Microsoft YaHei\",\"PingFang SC\",\"WenQuanYi Micro Hei\","
           "sans-serif;color:#000}\n"
        << ":where(#main *){position:absolute;box-sizing:border-box;margin:0;font:inherit}\n"
        << ".frame{background:" << Colour(kBackground) << "}\n"
        << ".frame>.edge{left:0;right:0;top:7px;bottom:0;border:2px groove #f0f0f0}\n"
        << ".frame>.caption{left:8px;top:0;padding:0 2px;line-height:14px;white-space:nowrap;"
        << "background:" << Colour(kBackground) << ";font:bold " << kFrameFont.points << "pt \""
        << Html(kFrameFont.face) << "\",SimSun,\"Songti SC\",\"AR PL UMing CN\",serif}\n"
        << ".frame>.caption.navy{color:" << Colour(kFrameCaption) << "}\n"
        << "input[type=text],textarea{border:2px inset #f0f0f0;padding:0 2px;background:#fff;"
        << "color:#000}\n"
        << "textarea{resize:none;overflow:hidden;padding:1px 2px;white-space:pre-wrap;"
        << "overflow-wrap:anywhere}\n"
        << "button{padding:0}\n"
        << "label{display:flex;align-items:center;white-space:nowrap;cursor:default}\n"
        << "label>input{position:static;margin:0 3px 0 0}\n"
        << "label>span{position:static}\n"
        << "input.slot{background:" << Colour(kSlotBackground) << "}\n"
        << "dialog{position:fixed;font:9pt system-ui,\"Microsoft YaHei\",\"PingFang SC\","
           "\"WenQuanYi Micro Hei\",sans-serif;min-width:240px;padding:12px 16px}\n"
        << "dialog p{white-space:pre-line;margin:0 0 12px}\n"
        << "dialog form{text-align:right}\n"
        << "dialog button{padding:2px 16px}\n";
    return css.str();
}

std::string Controls() {
    std::ostringstream html;
    // Bottom of the stack first: Text1(0) up to Text1(60).
    for (int slot = 0; slot < kSlotCount; ++slot) {
        html << "<input type=\"text\" class=\"slot\" id=\"Text1(" << slot << ")\" tabindex=\""
             << SlotTabIndex(slot) << "\" aria-hidden=\"true\" aria-label=\""
             << Html(kSlotAccessibleName) << slot << "\" autocomplete=\"off\" spellcheck=\"false\""
             << " style=\"" << Place(SlotPlace(slot)) << ";z-index:" << slot + 1 << "\">\n";
    }
    for (auto it = kStackingTopmostFirst.rbegin(); it != kStackingTopmostFirst.rend(); ++it) {
        const ControlRow& row = Row(*it);
        const std::string name(row.name);
        const std::string style = Place(row.place) + ";z-index:" + std::to_string(ZIndex(*it));
        if (row.kind == Kind::PushButton) {
            html << "<button type=\"button\" id=\"" << name << "\" tabindex=\"" << row.tabIndex
                 << "\" style=\"" << style << "\">" << Html(row.caption) << "</button>\n";
            continue;
        }
        // A frame, a group named by its caption, with the controls of the
        // rows after it inside.
        html << "<div class=\"frame\" id=\"" << name << "\" role=\"group\" aria-labelledby=\""
             << name << "-caption\" style=\"" << style << "\"><div class=\"edge\"></div>"
             << "<span class=\"caption" << (row.navyCaption ? " navy" : "") << "\" id=\"" << name
             << "-caption\">" << Html(row.caption) << "</span>\n";
        for (const ControlRow& inner : kControls) {
            if (!inner.inFrame || ContainerOf(inner.id) != row.id) continue;
            const std::string common = "id=\"" + std::string(inner.name) + "\" tabindex=\"" +
                                       std::to_string(inner.tabIndex) + "\" aria-labelledby=\"" +
                                       name + "-caption\" autocomplete=\"off\" style=\"" +
                                       Place(inner.place) + "\"";
            if (inner.kind == Kind::MultiLineEdit) {
                html << "<textarea " << common << " spellcheck=\"false\"></textarea>\n";
            } else {
                html << "<input type=\"text\" " << common
                     << (inner.tabIndex == 1 ? " autofocus" : "") << ">\n";
            }
        }
        if (row.id == Control::Frame6) {
            for (std::size_t k = 0; k < kBoxes.size(); ++k) {
                const BoxRow& box = kBoxes[k];
                html << "<label style=\"" << Place(BoxPlace(box))
                     << "\"><input type=\"checkbox\" id=\"Check" << k + 1 << "\" tabindex=\""
                     << box.tabIndex << "\"><span>" << Html(box.caption) << "</span></label>\n";
            }
        }
        html << "</div>\n";
    }
    return html.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make_page OUT.html ICON.png MODULE.js PAGE.js\n";
        return 2;
    }
    try {
        std::ostringstream page;
        page << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
             << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
             << "<title>" << Html(kWindowCaption) << "</title>\n"
             << "<link rel=\"icon\" type=\"image/png\" href=\"data:image/png;base64,"
             << Base64(ReadFile(argv[2])) << "\">\n"
             << "<style>\n"
             << Style() << "</style>\n</head>\n<body>\n"
             << "<div id=\"main\" data-width=\"" << kClientArea.width / kTwipsPerPixel << "\">\n"
             << Controls()
             << "</div>\n"
             // The message box of a failed press, as the desktop windows show it.
             << "<dialog id=\"message\" aria-labelledby=\"message-title\" "
                "aria-describedby=\"message-text\"><strong id=\"message-title\">Vantrel2</strong>"
                "<p id=\"message-text\"></p><form method=\"dialog\"><button>确定</button></form>"
                "</dialog>\n"
             << "<script>\n"
             << Script(ReadFile(argv[4]))
             << "\n</script>\n"
             // Kept as text until page.js starts it after the first paint,
             // so that nothing of it delays the window's drawing.
             << "<script type=\"text/plain\" id=\"module\">\n"
             << Script(ReadFile(argv[3])) << "\n</script>\n"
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
