// The window `main`, described once for every front end: where each control
// lies (in twips, as the layout was drawn), its caption, colours, tab index
// and place in the stacking order, the frame font, and where the never-seen
// word slots lie. Nothing here knows a toolkit; qt/ and win32/ each turn
// these tables into their own controls, so the two windows cannot drift
// apart. The checks at the bottom hold the layout to what the window
// promises: whole pixels at 96 dpi, and word slots that stay hidden.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "composer.h"

namespace vantrel2::layout {

// Twips are the unit of the layout: 1440 to the inch, 15 to the pixel at
// 96 dots per inch.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPixel = 15;

// A place in twips, from the top-left corner of the container.
struct Twips {
    int left;
    int top;
    int width;
    int height;
};

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline constexpr Rgb kBackground{0x00, 0xC0, 0xC0};
inline constexpr Rgb kFrameCaption{0x00, 0x00, 0x80};
inline constexpr Rgb kSlotBackground{0x00, 0x00, 0x00};

inline constexpr std::u16string_view kWindowCaption = u"Vantrel2-Korimbo配套软件-Zelvik";
inline constexpr Twips kClientArea{0, 0, 10350, 3660};

// GB2312: the character set of the faces that have Simplified Chinese.
inline constexpr int kChineseCharset = 134;

// The frames' font; every other control uses the platform's default
// user-interface font.
struct FontSpec {
    std::u16string_view face;
    double points;
    int weight;
    int charset;
};
inline constexpr FontSpec kFrameFont{u"宋体", 10.5, 700, kChineseCharset};

enum class Kind { Frame, LineEdit, MultiLineEdit, PushButton };

// The controls other than the boxes and the word slots.
enum class Control { Frame3, Text3, faming, Frame1, Text2, Frame6 };
inline constexpr int kNoFocus = -1;

struct ControlRow {
    Control id;
    std::string_view name;
    Kind kind;
    bool inFrame;  // inside the frame before it in this table, else in main
    Twips place;
    std::u16string_view caption;
    bool navyCaption;  // #000080; otherwise the platform's button-text colour
    int tabIndex;      // kNoFocus: takes no focus
};

// clang-format off
inline constexpr std::array<ControlRow, 6> kControls{{
    {Control::Frame3, "Frame3", Kind::Frame,         false, { 120,  120,  2775, 1335}, u"要发明的产品", false, kNoFocus},
    {Control::Text3,  "Text3",  Kind::LineEdit,      true,  { 240,  480,   855,  375}, u"",             false, 1},
    {Control::faming, "faming", Kind::PushButton,    false, {1440,  600,  1215,  375}, u"笨！快发明",   false, 2},
    {Control::Frame1, "Frame1", Kind::Frame,         false, {3120,  120,  7095, 1335}, u"发明结果：",   true,  kNoFocus},
    {Control::Text2,  "Text2",  Kind::MultiLineEdit, true,  { 240,  360,  6615,  735}, u"",             false, 4},
    {Control::Frame6, "Frame6", Kind::Frame,         false, { 120, 1680, 10125, 1815}, u"组合选择",     true,  kNoFocus},
}};
// clang-format on

constexpr const ControlRow& Row(Control id) { return kControls[static_cast<std::size_t>(id)]; }

// The frame that holds the controls of the rows after it.
constexpr Control ContainerOf(Control id) { return static_cast<Control>(static_cast<int>(id) - 1); }

// The direct children of main above the word slots, topmost first; beneath
// them lie Text1(60) down to Text1(0). Frames are opaque, so Frame6 hides
// the slots, and faming, above Frame3, is seen in full.
inline constexpr std::array kStackingTopmostFirst{Control::Frame6, Control::Frame1, Control::faming,
                                                  Control::Frame3};

// The selection boxes, in Frame6: two rows of ten, box k in row k - 1.
struct BoxRow {
    std::u16string_view caption;
    int left;
    int top;
    int tabIndex;
};
inline constexpr int kBoxWidth = 855;
inline constexpr int kBoxHeight = 495;

// clang-format off
inline constexpr std::array<BoxRow, kBoxCount> kBoxes{{
    {u"动物1",  240,  360, 25},
    {u"植物1", 1200,  360, 24},
    {u"自然1", 2160,  360, 23},
    {u"人造1", 3120,  360, 22},
    {u"部位1", 4080,  360, 21},
    {u"动作1", 5040,  360, 20},
    {u"颜色1", 6000,  360, 19},
    {u"味道1", 6960,  360, 18},
    {u"负面1", 7920,  360, 17},
    {u"充入1", 8880,  360, 16},
    {u"动物2",  240, 1080, 15},
    {u"植物2", 1200, 1080, 14},
    {u"自然2", 2160, 1080, 13},
    {u"人造2", 3120, 1080, 12},
    {u"部位2", 4080, 1080, 11},
    {u"动作2", 5040, 1080, 10},
    {u"颜色2", 6000, 1080,  9},
    {u"味道2", 6960, 1080,  8},
    {u"负面2", 7920, 1080,  7},
    {u"充入2", 8880, 1080,  6},
}};
// clang-format on

constexpr Twips BoxPlace(const BoxRow& row) { return {row.left, row.top, kBoxWidth, kBoxHeight}; }

// The word slots lie in the client area, wholly inside Frame6's rectangle
// behind Check5, Check6, Check14, Check15 and Check16: left 4080..4560, top
// 2520..2880, never further right than 5535 nor lower than 3255. A slot at
// the left end starts no higher than Check4's bottom edge, 2535, which it
// would otherwise reach under by a pixel's corner.
constexpr Twips SlotPlace(int slot) {
    const int step = slot % 5;
    const int top = 2520 + 120 * (slot % 4);
    return {4080 + 120 * step, step == 0 && top < 2535 ? 2535 : top, 1335 - 120 * step, 375};
}
constexpr int SlotTabIndex(int slot) { return 86 - slot; }
// What assistive technology calls slot i: this, then i ("词槽 0").
inline constexpr std::u16string_view kSlotAccessibleName = u"词槽 ";
// What a screen reader is told after a press that left Text2 empty (no box
// ticked, or no product), so that the press is not met with silence. Text2
// itself stays empty; only the announcement says this.
inline constexpr std::u16string_view kEmptyResultAnnouncement = u"发明结果为空";

// How many controls take the focus. In tab order: Text3, faming, Text2,
// Check20..Check1, Text1(60)..Text1(0).
inline constexpr int kFocusableCount = 3 + kBoxCount + kSlotCount;

constexpr bool WholePixels(Twips t) {
    return t.left % kTwipsPerPixel == 0 && t.top % kTwipsPerPixel == 0 &&
           t.width % kTwipsPerPixel == 0 && t.height % kTwipsPerPixel == 0;
}

constexpr bool LayoutIsInWholePixels() {
    if (!WholePixels(kClientArea)) return false;
    for (const ControlRow& row : kControls) {
        if (!WholePixels(row.place)) return false;
    }
    for (const BoxRow& row : kBoxes) {
        if (!WholePixels(BoxPlace(row))) return false;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!WholePixels(SlotPlace(slot))) return false;
    }
    return true;
}
static_assert(LayoutIsInWholePixels());

constexpr bool SlotsLieBeneathFrame6() {
    const Twips frame = Row(Control::Frame6).place;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const Twips t = SlotPlace(slot);
        if (t.left < 4080 || t.left > 4560 || t.top < 2520 || t.top > 2880) return false;
        if (t.left + t.width > 5535 || t.top + t.height > 3255) return false;
        if (t.left < frame.left || t.top < frame.top ||
            t.left + t.width > frame.left + frame.width ||
            t.top + t.height > frame.top + frame.height) {
            return false;
        }
    }
    return true;
}
static_assert(SlotsLieBeneathFrame6());

constexpr bool TableIsInIdOrder() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (static_cast<std::size_t>(kControls[i].id) != i) return false;
        if (kControls[i].inFrame && Row(ContainerOf(kControls[i].id)).kind != Kind::Frame) {
            return false;
        }
    }
    return true;
}
static_assert(TableIsInIdOrder());

constexpr bool BoxCaptionsMatchTheCategories() {
    for (std::size_t k = 0; k < kBoxes.size(); ++k) {
        if (kBoxes[k].caption != kCategories[k].caption) return false;
    }
    return true;
}
static_assert(BoxCaptionsMatchTheCategories());

// Every tab index from Text3's (1) to Text1(0)'s (86) is taken exactly once
// by a control that takes the focus, and the frames (0, 3 and 5) take none.
constexpr bool TabIndicesAreDistinct() {
    std::array<int, 87> seen{};
    for (const ControlRow& row : kControls) {
        if (row.tabIndex != kNoFocus) ++seen[static_cast<std::size_t>(row.tabIndex)];
    }
    for (const BoxRow& row : kBoxes) ++seen[static_cast<std::size_t>(row.tabIndex)];
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ++seen[static_cast<std::size_t>(SlotTabIndex(slot))];
    }
    int count = 0;
    for (int n : seen) {
        if (n > 1) return false;
        count += n;
    }
    return count == kFocusableCount;
}
static_assert(TabIndicesAreDistinct());

}  // namespace vantrel2::layout
