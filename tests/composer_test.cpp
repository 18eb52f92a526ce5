/*
 * Drives faming_Click with fields held in memory and a generator whose numbers are either scripted
 * or seeded from the clock, then checks the composed phrase, the fields touched and the errors
 * raised. A scripted test ticks boxes, queues one u for each ticked box in ascending box order,
 * runs once, and reads back the result text, the word slots and the logs. The order matters
 * because a run visits the boxes by number, so a misplaced u would go to another row's draw. The
 * word lists and the field access errors are also checked directly, without a run. The last tests
 * are statistical and repeat runs with the real generator.
 */
#include "composer.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vantrel2 {
namespace {

using Box = MemoryFields::Box;

// Hands out the u values it was given, and logs each reseed and draw.
class ScriptedGenerator final : public Generator {
public:
    explicit ScriptedGenerator(std::vector<float> values) : values_(values.begin(), values.end()) {}

    // Reseeding leaves the scripted values alone; only its place in the log matters, as R and N
    // together spell out the order of calls.
    void ReseedFromClock() override { log += 'R'; }
    float NextUniform() override {
        log += 'N';
        // front() on an empty deque is undefined, so an extra draw records a failure and gets 0.
        // ADD_FAILURE does not stop the run, and the caller's remaining checks still report.
        if (values_.empty()) {
            ADD_FAILURE() << "the run drew more values than were scripted";
            return 0.0f;
        }
        const float u = values_.front();
        values_.pop_front();
        return u;
    }

    // Zero after a run means it drew no fewer values than were scripted; drawing more is caught in
    // NextUniform.
    std::size_t Left() const { return values_.size(); }

    std::string log;

private:
    std::deque<float> values_;
};

// The u that draws index k of a row with draw count n.
float Pick(int k, int n) { return (static_cast<float>(k) + 0.5f) / static_cast<float>(n); }

// The float just under 1, equal to 1 - 2^-24. Scaling it by a row's draw count must still land in
// the last slot and not round up past it.
constexpr float kLargestBelowOne = 0x1.fffffep-1f;

// Brings UTF-16 text into a form that gtest prints readably when a comparison fails. Each 16-bit
// unit is encoded on its own, so the text must hold no surrogate pairs.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes carry 4, 6 and 6 bits: 灯 is U+706F and becomes E7 81 AF.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Whole runs with exact draws.

struct Draw {
    int box;
    int index;
};

// One row of the run table: the state of the boxes and the product going in, and the exact result
// text coming out.
struct RunCase {
    const char* name;
    std::vector<Draw> ticked;  // in box order, with the index each one draws
    std::vector<int> greyed;
    std::u16string product;
    std::u16string expected;
};

// The same index goes to every row, so it must lie below the smallest draw count; 0 fits them all.
std::vector<Draw> EveryBoxDrawing(int index) {
    std::vector<Draw> draws;
    for (int box = 1; box <= kBoxCount; ++box) draws.push_back({box, index});
    return draws;
}

// Expected texts depend on position as well as on the word. Box 11 gives 老虎形 when it comes first
// but 老虎状 after another ticked box, and a row that itself ends in 的 leaves 的的 before the product.
// In the first row, box 1 adds 老虎形, box 7 adds 红色, and 的 with the product closes the phrase.
const RunCase kRuns[] = {
    {"AnimalThenColour", {{1, 0}, {7, 0}}, {}, u"椅子", u"老虎形红色的椅子"},
    {"ColourAlone", {{7, 2}}, {}, u"杯", u"黄色的杯"},
    {"EveryRowFollowsTheFirst",
     EveryBoxDrawing(0),
     {},
     u"椅子",
     u"老虎形柳树状草原图案附带有录音机的在头部粉碎红色苦味骷髅景象并充有空气的"
     u"老虎状柳树状草原图案附带有毛巾的在头部粉碎红色苦味骷髅景象并充有海绵的的椅子"},
    {"PlantLeads", {{2, 59}}, {}, u"桌", u"韭菜形的桌"},
    {"NatureLeads", {{3, 2}}, {}, u"桌", u"海洋3样子的桌"},
    {"ManMade1Leads", {{4, 8}, {14, 44}}, {}, u"桌", u"带MP4的附带有发卡的的桌"},
    {"PositionLeadsThenFollows", {{5, 3}, {15, 13}}, {}, u"桌", u"图案整体混合有在四边形状的桌"},
    {"PositionFollowsAnAnimal", {{1, 59}, {5, 0}}, {}, u"桌", u"长颈鹿形在头部的桌"},
    {"ActionAlone", {{6, 23}}, {}, u"桌", u"拍照的桌"},
    {"SecondActionAlone", {{16, 14}}, {}, u"桌", u"磨的桌"},
    {"TasteOfTaste", {{8, 9}}, {}, u"桌", u"味味的桌"},
    {"NegativeLeadsThenFollows", {{9, 33}, {19, 0}}, {}, u"桌", u"交通事故灾难骷髅景象的桌"},
    {"Filling1Leads", {{10, 6}}, {}, u"桌", u"并充有7沙拉的的桌"},
    {"Filling2Leads", {{20, 6}}, {}, u"桌", u"并充有隔热材料的的桌"},
    {"ElevenLeadsWithoutOne", {{11, 0}}, {}, u"桌", u"老虎形的桌"},
    {"ThreeLeadsElevenFollows", {{3, 0}, {11, 0}}, {}, u"桌", u"草原样子老虎状的桌"},
    {"TwinsDrawApart", {{1, 13}, {11, 24}}, {}, u"桌", u"蛇形蛇状的桌"},
    {"TwinsWithRowsBetween", {{1, 0}, {7, 1}, {11, 1}}, {}, u"桌", u"老虎形橙色狮子状的桌"},
    {"Twelve13FollowAnimal", {{11, 5}, {12, 0}, {13, 23}}, {}, u"桌", u"狗形柳树状地球图案的桌"},
    {"ColourTasteTwins", {{17, 13}, {18, 0}}, {}, u"汤", u"淡蓝色苦味的汤"},
    {"EmptyProductDiscardsThePhrase", {{1, 0}, {7, 0}}, {}, u"", u""},
    {"NoBoxTicked", {}, {}, u"椅子", u""},
    {"ProductOfBlanksIsKept", {{7, 0}}, {}, u"  ", u"红色的  "},
    {"ProductIsNotTrimmed", {{7, 0}}, {}, u" 椅子\n", u"红色的 椅子\n"},
    {"GreyedBoxCountsAsUnticked", {{7, 0}}, {1, 20}, u"椅子", u"红色的椅子"},
    {"OnlyGreyedBoxes", {}, {3, 8}, u"椅子", u""},
};

// Test names show the row's name, not the bytes of the row.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunTest : public testing::TestWithParam<RunCase> {};

// Each row is checked for its text, for an unchanged product, and for the exact number and order
// of generator calls.
TEST_P(RunTest, ComposesTheExactResult) {
    const RunCase& c = GetParam();
    MemoryFields fields;
    std::vector<float> values;
    for (const Draw& d : c.ticked) {
        fields.SetBox(d.box, Box::Ticked);
        // Pick aims at the middle of an index's share of [0, 1), away from rounding at the
        // borders. Index 9 of the 10 tastes gives u = 0.95, and 0.95 × 10 = 9.5 falls in slot 9.
        values.push_back(Pick(d.index, CategoryOf(d.box).DrawCount));
    }
    // Greyed boxes get no scripted value, so a run that treated one as ticked would draw too often
    // and fail.
    for (int box : c.greyed) fields.SetBox(box, Box::Greyed);
    fields.SetProductText(c.product);
    // An old result must be in place beforehand, or the rows that expect an empty result would
    // pass even if the run never cleared it.
    fields.SetResultText(u"上一次的结果");
    ScriptedGenerator generator(values);

    faming_Click(fields, generator);

    EXPECT_EQ(Utf8(fields.GetResultText()), Utf8(c.expected));
    EXPECT_EQ(Utf8(fields.GetProductText()), Utf8(c.product));
    EXPECT_EQ(generator.Left(), 0u);
    // Two ticked boxes must log RNRN: a reseed before every draw, and no call at all for unticked
    // or greyed boxes.
    std::string reseedBeforeEachDraw;
    for (std::size_t i = 0; i < c.ticked.size(); ++i) reseedBeforeEachDraw += "RN";
    EXPECT_EQ(generator.log, reseedBeforeEachDraw);
}

// gtest needs these names to be unique within the suite and made of letters, digits and
// underscores, which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Composer, RunTest, testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What a run reads and writes, field by field.

// Forwards to MemoryFields and logs every access.
class SpyFields final : public WindowFields {
public:
    bool IsChecked(int box) const override {
        boxesRead.push_back(box);
        return inner.IsChecked(box);
    }
    // Result text passes straight through and leaves no entry in the logs.
    std::u16string GetResultText() const override { return inner.GetResultText(); }
    void SetResultText(std::u16string_view text) override { inner.SetResultText(text); }
    std::u16string GetProductText() const override {
        ++productReads;
        return inner.GetProductText();
    }
    std::u16string GetWordSlot(int slot) const override {
        slotsRead.push_back(slot);
        return inner.GetWordSlot(slot);
    }
    void SetWordSlot(int slot, std::u16string_view text) override {
        slotsWritten.push_back(slot);
        inner.SetWordSlot(slot, text);
    }

    // Tests set up boxes and product through this member directly, so that the logs hold only what
    // the run itself does.
    MemoryFields inner;
    // The reading methods are const, so their logs have to be mutable.
    mutable std::vector<int> boxesRead;
    mutable std::vector<int> slotsRead;
    mutable int productReads = 0;
    std::vector<int> slotsWritten;
};

TEST(RunAccess, ReadsEachBoxOnceInOrderAndLoadsBeforeEachDraw) {
    SpyFields fields;
    for (int box : {2, 8, 20}) fields.inner.SetBox(box, Box::Ticked);
    fields.inner.SetProductText(u"灯");
    ScriptedGenerator generator({kLargestBelowOne, kLargestBelowOne, kLargestBelowOne});

    faming_Click(fields, generator);

    // Unticked boxes are read too, so the log holds all twenty numbers although only three boxes
    // are ticked.
    std::vector<int> oneToTwenty;
    for (int box = 1; box <= kBoxCount; ++box) oneToTwenty.push_back(box);
    EXPECT_EQ(fields.boxesRead, oneToTwenty);

    // Each ticked box writes a full list, slots 0 to 59 in order, so three boxes leave three such
    // sequences end to end.
    std::vector<int> threeLoads;
    for (int load = 0; load < 3; ++load) {
        for (int slot = 0; slot < kListSlotCount; ++slot) threeLoads.push_back(slot);
    }
    EXPECT_EQ(fields.slotsWritten, threeLoads);
    // The largest u reaches the last real word of each list, never a filler.
    EXPECT_EQ(fields.slotsRead, (std::vector<int>{59, 9, 6}));
    EXPECT_EQ(fields.productReads, 1);
    // Reads and writes are logged apart, so it is this text that proves each load came before its
    // draw: a late load would have supplied a word from the wrong list.
    EXPECT_EQ(Utf8(fields.inner.GetResultText()), Utf8(u"韭菜形味味并充有隔热材料的的灯"));
}

// With nothing ticked the run ends after looking at the boxes. The script is empty, so even one
// draw would fail the test.
TEST(RunAccess, NothingTickedReadsNoProductAndTouchesNoSlot) {
    SpyFields fields;
    fields.inner.SetProductText(u"灯");
    ScriptedGenerator generator({});

    faming_Click(fields, generator);

    EXPECT_EQ(fields.boxesRead.size(), 20u);
    EXPECT_TRUE(fields.slotsWritten.empty());
    EXPECT_TRUE(fields.slotsRead.empty());
    EXPECT_EQ(fields.productReads, 0);
    EXPECT_EQ(generator.log, "");
}

// u at both ends of [0, 1) reaches slot 0 and slot N-1 of every row.
class DrawRangeTest : public testing::TestWithParam<int> {};

TEST_P(DrawRangeTest, ExtremesReachTheFirstAndLastRealWord) {
    const int box = GetParam();
    const int n = CategoryOf(box).DrawCount;
    // For a row of 10 words the two passes are u = 0 with slot 0, and the largest u with slot 9.
    for (const auto& [u, slot] : {std::pair{0.0f, 0}, std::pair{kLargestBelowOne, n - 1}}) {
        // A fresh spy for each pass keeps slotsRead down to the single slot of that draw.
        SpyFields fields;
        fields.inner.SetBox(box, Box::Ticked);
        fields.inner.SetProductText(u"灯");
        ScriptedGenerator generator({u});
        faming_Click(fields, generator);
        EXPECT_EQ(fields.slotsRead, std::vector<int>{slot}) << "u = " << u;
        // The search means something only because real words are never empty: an empty text would
        // be found in any result.
        EXPECT_NE(fields.inner.GetResultText().find(SlotText(*CategoryOf(box).list, slot)),
                  std::u16string::npos);
    }
}

// testing::Range leaves out its end, hence the + 1 to include the last box.
INSTANTIATE_TEST_SUITE_P(Composer, DrawRangeTest, testing::Range(1, kBoxCount + 1),
                         [](const auto& info) { return "Check" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// The word slots between runs.

class SlotsAfterRun : public testing::Test {
protected:
    // Every slot starts with a marker that no list contains, so a slot the run never wrote can be
    // told from one it did.
    void SetUp() override {
        for (int slot = 0; slot < kSlotCount; ++slot) fields.SetWordSlot(slot, u"旧");
        fields.SetProductText(u"灯");
    }

    // Every draw is 0 and takes slot 0, so the order of the boxes passed in does not matter here.
    void Run(std::vector<int> boxes) {
        std::vector<float> values;
        for (int box : boxes) {
            fields.SetBox(box, Box::Ticked);
            values.push_back(0.0f);
        }
        ScriptedGenerator generator(values);
        faming_Click(fields, generator);
    }

    // Relies on the marker from SetUp: slot 60 lies past the 60 entries of a list, and must still
    // hold it after any number of loads.
    void ExpectSlotsHold(const WordList& list) {
        for (int slot = 0; slot < kListSlotCount; ++slot) {
            EXPECT_EQ(Utf8(fields.GetWordSlot(slot)), Utf8(SlotText(list, slot)))
                << "slot " << slot;
        }
        EXPECT_EQ(Utf8(fields.GetWordSlot(60)), "旧") << "slot 60";
    }

    MemoryFields fields;
};

TEST_F(SlotsAfterRun, HoldTheLastTickedList) {
    // Boxes 1 and 9 load their lists first; box 17 comes last, so only the colours remain.
    Run({1, 9, 17});
    ExpectSlotsHold(ColourWords);
}

TEST_F(SlotsAfterRun, SecondFillingListReplacesTheFirstEverywhere) {
    Run({10, 20});
    ExpectSlotsHold(FillingWords2);
    // The second filling list has empty entries here, and they must be written like any others. A
    // load that skipped them would leave older text in the slots.
    for (int slot = 7; slot <= 17; ++slot) EXPECT_EQ(fields.GetWordSlot(slot), u"") << slot;
}

// The empty product throws away the phrase only; the load for box 14 has already happened and is
// not undone.
TEST_F(SlotsAfterRun, EmptyProductStillLeavesTheLoadedList) {
    fields.SetProductText(u"");
    Run({14});
    EXPECT_EQ(fields.GetResultText(), u"");
    ExpectSlotsHold(ManMadeWords2);
}

TEST_F(SlotsAfterRun, NothingTickedLeavesThemAsTheyWere) {
    Run({});
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(Utf8(fields.GetWordSlot(slot)), "旧");
}

// ---------------------------------------------------------------------------
// The word lists.

struct SlotTextCase {
    const char* name;
    const WordList* list;
    int slot;
    // A view is enough, because the table's string literals live as long as the program.
    std::u16string_view text;
};

// Past its words, a list's slot holds a filler, its own number plus one: slot 10 of the tastes
// reads "11". The second filling list differs, with empty slots 7 to 17 before its fillers begin
// at slot 18. Some words stand twice in a list, such as 蛇 in slots 13 and 24, so a word does not
// identify a slot.
const SlotTextCase kSlotTexts[] = {
    {"LastTaste", &TasteWords, 9, u"味"},
    {"FirstTasteFiller", &TasteWords, 10, u"11"},
    {"LastFiller", &TasteWords, 59, u"60"},
    {"NatureFiller", &NatureWords, 24, u"25"},
    {"NegativeFiller", &NegativeWords, 34, u"35"},
    {"ManMade2Filler", &ManMadeWords2, 45, u"46"},
    {"LastFilling2Word", &FillingWords2, 6, u"隔热材料"},
    {"FirstEmptyFilling2Slot", &FillingWords2, 7, u""},
    {"LastEmptyFilling2Slot", &FillingWords2, 17, u""},
    {"FirstFilling2Filler", &FillingWords2, 18, u"19"},
    {"Filling1Filler", &FillingWords1, 18, u"19"},
    {"SnakeOnce", &AnimalWords, 13, u"蛇"},
    {"SnakeTwice", &AnimalWords, 24, u"蛇"},
    {"LastAnimal", &AnimalWords, 59, u"长颈鹿"},
    {"AsciiDigitAfter", &NatureWords, 2, u"海洋3"},
    {"AsciiDigitBefore", &FillingWords1, 6, u"7沙拉"},
    {"AsciiLetters", &ManMadeWords1, 8, u"MP4"},
    {"LongestWord", &PositionWords, 3, u"图案整体混合"},
    {"TrousersTwice", &ManMadeWords2, 28, u"裤子"},
    {"MotorbikeTwice", &ManMadeWords2, 24, u"摩托车"},
    {"VolcanoTwice", &NatureWords, 22, u"火山"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SlotTextCase.
void PrintTo(const SlotTextCase& c, std::ostream* os) { *os << c.name; }

class SlotTextTest : public testing::TestWithParam<SlotTextCase> {};

TEST_P(SlotTextTest, IsTheGivenText) {
    const SlotTextCase& c = GetParam();
    EXPECT_EQ(Utf8(SlotText(*c.list, c.slot)), Utf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Composer, SlotTextTest, testing::ValuesIn(kSlotTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordLists, HoldTheirWordsInAllAndNoFillerAmongThem) {
    const WordList* all[] = {&AnimalWords,   &PlantWords,    &NatureWords,   &ManMadeWords1,
                             &PositionWords, &ActionWords,   &ColourWords,   &TasteWords,
                             &NegativeWords, &FillingWords1, &ManMadeWords2, &FillingWords2};
    std::size_t words = 0;
    // The views compare by content, so a word repeated within a list or across lists counts once.
    // The totals below, 370 and 360, therefore allow for exactly ten repeats.
    std::set<std::u16string_view> distinct;
    for (const WordList* list : all) {
        for (std::u16string_view word : list->words) {
            ++words;
            distinct.insert(word);
            EXPECT_GE(word.size(), 1u);
            EXPECT_LE(word.size(), 6u);
            for (char16_t c : word) {
                // Digits, M and P are the only ASCII allowed, as in MP4, 海洋3 and 7沙拉. All else
                // must be in the block of common Chinese characters, which catches stray
                // punctuation, blanks and damaged text.
                const bool ascii = (c >= u'0' && c <= u'9') || c == u'M' || c == u'P';
                EXPECT_TRUE(ascii || (c >= 0x4E00 && c <= 0x9FFF)) << Utf8(word);
            }
        }
        for (int slot = static_cast<int>(list->words.size()); slot < kListSlotCount; ++slot) {
            const std::u16string_view text = SlotText(*list, slot);
            // Empty slots are let through for the gap in the second filling list; any other text
            // after the words must be the slot's number plus one.
            if (!text.empty()) {
                EXPECT_EQ(Utf8(text), std::to_string(slot + 1));
            }
        }
    }
    EXPECT_EQ(words, 370u);
    EXPECT_EQ(distinct.size(), 360u);
}

// ---------------------------------------------------------------------------
// The run-time error.

// The message names the field by its control's name, with its number in
// decimal, whatever the number.
TEST(FieldAccess, FieldsThatDoNotExistRaiseTheRunTimeErrorNamingThem) {
    MemoryFields fields;
    // Turns the outcome of an access into text to compare. An access that raises nothing yields a
    // message that matches no expectation, while an exception of another type escapes and fails
    // the test.
    const auto message = [](const auto& access) -> std::string {
        try {
            access();
        } catch (const RunTimeError& error) {
            return error.what();
        }
        return "no run-time error";
    };
    // Boxes run from 1 to 20 and slots from 0 to 60, so 0, 21, -1 and 61 are the nearest numbers
    // outside.
    EXPECT_EQ(message([&] { (void)fields.IsChecked(0); }), "运行时错误：复选框 Check0 不存在。");
    EXPECT_EQ(message([&] { (void)fields.IsChecked(21); }), "运行时错误：复选框 Check21 不存在。");
    // The smallest int has no positive counterpart, so number formatting that negates first would
    // overflow on it.
    EXPECT_EQ(message([&] { fields.SetBox(std::numeric_limits<int>::min(), Box::Ticked); }),
              "运行时错误：复选框 Check-2147483648 不存在。");
    EXPECT_EQ(message([&] { (void)fields.GetWordSlot(-1); }),
              "运行时错误：词槽 Text1(-1) 不存在。");
    EXPECT_EQ(message([&] { (void)fields.GetWordSlot(61); }),
              "运行时错误：词槽 Text1(61) 不存在。");
    EXPECT_EQ(message([&] { fields.SetWordSlot(61, u"x"); }),
              "运行时错误：词槽 Text1(61) 不存在。");
    EXPECT_EQ(message([&] { fields.SetWordSlot(-32768, u"x"); }),
              "运行时错误：词槽 Text1(-32768) 不存在。");
    EXPECT_EQ(message([&] { (void)fields.GetWordSlot(std::numeric_limits<int>::max()); }),
              "运行时错误：词槽 Text1(2147483647) 不存在。");
    // The highest valid numbers must still pass, which pins the upper limits from the inside.
    EXPECT_NO_THROW(fields.SetWordSlot(60, u"x"));
    EXPECT_NO_THROW((void)fields.IsChecked(20));
}

struct FaultCase {
    const char* name;
    float u;  // the faulty value of the second draw
    int secondBox;
};

// The finite faults fail at different limits. 1000 × 60 = 60000 exceeds 32767, the largest signed
// 16-bit value; 1000 × 10 = 10000 fits in 16 bits but lies beyond slot 60; -0.5 × 10 = -5 fits too
// but lies below slot 0.
const FaultCase kFaults[] = {
    {"SignallingNaN", std::numeric_limits<float>::signaling_NaN(), 7},
    {"QuietNaN", std::numeric_limits<float>::quiet_NaN(), 7},
    {"Infinity", std::numeric_limits<float>::infinity(), 7},
    {"IndexBeyondSixteenBits", 1000.0f, 11},  // 60000
    {"IndexBeyondTheSlots", 1000.0f, 8},      // slot 10000
    {"NegativeIndex", -0.5f, 8},              // slot -5
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public testing::TestWithParam<FaultCase> {};

// A fault in the second of three draws must end the run there and roll nothing back. The second
// box has to lie between 1 and 20, so that one row is finished before the fault and one is still
// waiting after it.
TEST_P(FaultTest, StopsTheRunWithTheFieldsAsWritten) {
    const FaultCase& c = GetParam();
    MemoryFields fields;
    fields.SetBox(1, Box::Ticked);
    fields.SetBox(c.secondBox, Box::Ticked);
    fields.SetBox(20, Box::Ticked);
    fields.SetProductText(u"椅子");
    ScriptedGenerator generator({0.0f, c.u, 0.0f});

    try {
        faming_Click(fields, generator);
        // FAIL returns from the test, so the checks below run only after an error was really
        // raised.
        FAIL() << "no run-time error";
    } catch (const RunTimeError& error) {
        EXPECT_NE(std::string(error.what()).find("错误"), std::string::npos) << error.what();
    }
    // The first row's text is already in the result field, without the closing 的 and product.
    EXPECT_EQ(Utf8(fields.GetResultText()), "老虎形");
    // The second list was loaded before its faulty draw, so its first word is in slot 0.
    EXPECT_EQ(Utf8(fields.GetWordSlot(0)), Utf8(SlotText(*CategoryOf(c.secondBox).list, 0)));
    // Three values were scripted and two drawn; the one left shows that box 20 was never reached.
    EXPECT_EQ(generator.Left(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Composer, FaultTest, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The fault test looks at the multiplication alone, never at the status
// flags, which WebAssembly does not have (nor FE_INVALID and its kin): a
// flag left raised by earlier code raises nothing.
#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
TEST(FloatingPointStatus, AFlagLeftByEarlierCodeRaisesNothing) {
    MemoryFields fields;
    fields.SetBox(7, Box::Ticked);
    fields.SetProductText(u"灯");
    ScriptedGenerator generator({0.0f});
    // These flags are sticky and stay raised until cleared. The draw of 0 that follows is itself
    // valid, so an error here could only come from reading the old flags.
    std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

    EXPECT_NO_THROW(faming_Click(fields, generator));
    EXPECT_EQ(Utf8(fields.GetResultText()), "红色的灯");
}
#endif

// ---------------------------------------------------------------------------
// The program's own generator. Thresholds: each check fails a correct
// generator less than once in a million runs.

TEST(ClockGenerator, UniformStaysBelowOneForEveryRawOutput) {
    EXPECT_EQ(ClockGenerator::ToUniform(0), 0.0f);
    EXPECT_LT(ClockGenerator::ToUniform(~std::uint64_t{0}), 1.0f);
    // The top of the range needs an exact check: turning the largest 64-bit value into a float
    // rounds it up to 2^64, and dividing that by 2^64 would give 1.
    EXPECT_EQ(ClockGenerator::ToUniform(~std::uint64_t{0}), kLargestBelowOne);

    ClockGenerator generator;
    for (int i = 0; i < 100000; ++i) {
        generator.ReseedFromClock();
        const float u = generator.NextUniform();
        // ASSERT ends the test at the first bad value instead of reporting up to 100000 of them.
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(ClockGenerator, TasteDrawsAreUniform) {
    // Hides the table of the same name inside this test.
    constexpr int kRuns = 100000;
    MemoryFields fields;
    fields.SetBox(8, Box::Ticked);
    fields.SetProductText(u"汤");
    ClockGenerator generator;
    // With only the taste box ticked, the text differs by the word alone, so each distinct result
    // serves as one bin.
    std::map<std::u16string, int> counts;
    for (int run = 0; run < kRuns; ++run) {
        faming_Click(fields, generator);
        ++counts[fields.GetResultText()];
    }
    // This must hold before the sum: a word never drawn has no entry in the map, and its share of
    // the deviation would go missing.
    ASSERT_EQ(counts.size(), 10u);
    const double expected = kRuns / 10.0;
    double chiSquare = 0;
    for (const auto& [result, count] : counts) {
        // The expected count is 10000 for each word, so a count of 10100 adds 100 × 100 / 10000 =
        // 1.
        chiSquare += (count - expected) * (count - expected) / expected;
    }
    // 9 degrees of freedom: P(chi-square > 48) = 2.6e-7.
    EXPECT_LT(chiSquare, 48.0);
}

// Both boxes draw from the animals, each after its own reseed. Seeds that depended too closely on
// the clock would make the two draws agree far too often.
TEST(ClockGenerator, TwinAnimalsAgreeOnlyAsOftenAsIndependentDrawsDo) {
    constexpr int kRuns = 20000;
    MemoryFields fields;
    fields.SetBox(1, Box::Ticked);
    fields.SetBox(11, Box::Ticked);
    fields.SetProductText(u"灯");
    ClockGenerator generator;
    int same = 0;
    for (int run = 0; run < kRuns; ++run) {
        faming_Click(fields, generator);
        const std::u16string result = fields.GetResultText();
        // The first 形 ends the leading animal and the last 状 ends the following one. In 老虎形老虎状的灯
        // they stand at 2 and 5, so the two characters from 0 are compared with the two from 3.
        const std::size_t xing = result.find(u'形');
        const std::size_t zhuang = result.rfind(u'状');
        same += result.substr(0, xing) == result.substr(xing + 1, zhuang - xing - 1);
    }
    // Independent draws agree with probability 62/3600 ("蛇" stands twice).
    const double p = 62.0 / 3600.0;
    // The 62 is 58 words that stand once plus 2 × 2 pairs for the repeated one. The mean is then
    // about 344 and the spread about 101, so counts from 244 to 445 pass.
    const double mean = kRuns * p;
    const double spread = 5.5 * std::sqrt(kRuns * p * (1 - p));
    EXPECT_GT(same, mean - spread);
    EXPECT_LT(same, mean + spread);
}

}  // namespace
}  // namespace vantrel2
