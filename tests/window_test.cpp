// The binding that every front end shares, over a stand-in set of controls
// that counts what reaches them: during a press the run's writes are held
// and read back, each control is set at most once at the end, and a failed
// run is caught at the press and reported in Chinese.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <ostream>
#include <string>

#include "composer.h"
#include "held_fields.h"
#include "scripted_generator.h"

namespace vantrel2 {
namespace {

// The tests stage a control by assigning text directly, which leaves writes alone, so the count
// covers only what arrives through the WriteResult and WriteSlot overrides.
struct Control {
    std::u16string text;
    int writes = 0;
};

// Supplies just the raw control access. When a write is held, read back or passed on is decided in
// HeldFields, whose public calls the tests use.
class StandInFields final : public HeldFields {
public:
    // Indexed from 0, while IsChecked refuses both 0 and kBoxCount + 1 and so counts from 1.
    std::array<bool, kBoxCount> ticked{};
    std::u16string product;
    Control result;
    std::array<Control, kSlotCount> slots;

protected:
    bool BoxTicked(std::size_t box) const override { return ticked[box]; }
    std::u16string ReadProduct() const override { return product; }
    std::u16string ReadResult() const override { return result.text; }
    void WriteResult(std::u16string_view text) override {
        // Assigning the view copies its characters, so the control's text outlives the buffer
        // passed in.
        result.text = text;
        ++result.writes;
    }
    std::u16string ReadSlot(std::size_t slot) const override { return slots[slot].text; }
    void WriteSlot(std::size_t slot, std::u16string_view text) override {
        slots[slot].text = text;
        ++slots[slot].writes;
    }
};

using testing_support::Pick;
using testing_support::ScriptedGenerator;

TEST(HeldFields, OutsideARunWritesGoStraightToTheControls) {
    StandInFields fields;
    fields.SetWordSlot(60, u"手写");
    fields.SetResultText(u"结果");
    EXPECT_EQ(fields.slots[60].text, u"手写");
    EXPECT_EQ(fields.result.text, u"结果");
    EXPECT_EQ(fields.GetWordSlot(60), u"手写");
}

TEST(HeldFields, DuringARunReadsSeeTheHeldTextAndControlsWaitForTheEnd) {
    StandInFields fields;
    fields.slots[3].text = u"旧";
    fields.result.text = u"用户输入";
    fields.BeginRun();
    fields.SetWordSlot(3, u"一");
    // Replaces the held 一, so EndRun sets the slot once, to 二, and writes ends at 1 rather than 2.
    fields.SetWordSlot(3, u"二");
    // A held empty text must differ from nothing held: the read gives "" and not 用户输入, and EndRun
    // still clears the control.
    fields.SetResultText(u"");
    EXPECT_EQ(fields.GetWordSlot(3), u"二");
    EXPECT_EQ(fields.GetResultText(), u"");
    EXPECT_EQ(fields.GetWordSlot(4), u"") << "an unwritten slot reads its control";
    EXPECT_EQ(fields.slots[3].text, u"旧");
    EXPECT_EQ(fields.result.text, u"用户输入");
    fields.EndRun();
    EXPECT_EQ(fields.slots[3].text, u"二");
    EXPECT_EQ(fields.slots[3].writes, 1);
    EXPECT_EQ(fields.result.text, u"");
    EXPECT_EQ(fields.result.writes, 1);
    EXPECT_EQ(fields.slots[4].writes, 0);
}

// Staging the slot directly leaves writes at 0, so a single redundant set at EndRun would show.
TEST(HeldFields, ASlotThatAlreadyShowsTheTextIsNotSetAgain) {
    StandInFields fields;
    fields.slots[0].text = u"老虎";
    fields.BeginRun();
    fields.SetWordSlot(0, u"老虎");
    fields.EndRun();
    EXPECT_EQ(fields.slots[0].writes, 0);
}

// Covers both ends of the box range, the first slot past the end, and a negative slot, which must
// be refused before it is turned into an unsigned index.
TEST(HeldFields, FieldsThatDoNotExistRaiseTheRunTimeError) {
    StandInFields fields;
    EXPECT_THROW(fields.IsChecked(0), RunTimeError);
    EXPECT_THROW(fields.IsChecked(kBoxCount + 1), RunTimeError);
    EXPECT_THROW(fields.GetWordSlot(kSlotCount), RunTimeError);
    EXPECT_THROW(fields.SetWordSlot(-1, u"x"), RunTimeError);
}

TEST(PressInvent, ARunSetsEachControlAtMostOnce) {
    StandInFields fields;
    fields.ticked[0] = fields.ticked[6] = fields.ticked[10] = true;  // 动物1, 颜色1, 动物2
    fields.product = u"椅子";
    ScriptedGenerator generator;
    // One draw for each ticked box, in box order: index 0 of 60 gives 老虎, 0 of 14 gives 红色 and 1
    // of 60 gives 狮子.
    generator.values = {Pick(0, 60), Pick(0, 14), Pick(1, 60)};
    EXPECT_EQ(PressInvent(fields, generator), std::nullopt);
    EXPECT_EQ(fields.result.text, u"老虎形红色狮子状的椅子");
    EXPECT_EQ(fields.result.writes, 1);
    // The colour list is loaded between the two animal lists, yet only the last text held for a
    // slot reaches its control, hence one write each.
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(fields.slots[static_cast<std::size_t>(i)].text, SlotText(AnimalWords, i));
        EXPECT_EQ(fields.slots[static_cast<std::size_t>(i)].writes, 1) << "slot " << i;
    }
    // The animal list fills slots 0 to 59, so this one is never written.
    EXPECT_EQ(fields.slots[60].writes, 0);
}

// A throwAtDraw of 0 means that the generator never throws; 2 makes the second draw throw, after
// the first category is complete.
struct FailureCase {
    const char* name;
    float u;  // the second draw; ignored when the generator throws
    int throwAtDraw;
    ScriptedGenerator::Fault fault;
    std::u16string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FailureCase's namespace;
// failures then show the row's name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PressFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PressFailure, IsCaughtAtThePressAndLeavesTheFieldsAsWritten) {
    const FailureCase& c = GetParam();
    StandInFields fields;
    fields.ticked[0] = fields.ticked[6] = true;
    fields.product = u"椅子";
    ScriptedGenerator generator;
    generator.values = {Pick(0, 60), c.u};
    generator.throwAtDraw = c.throwAtDraw;
    generator.fault = c.fault;
    const auto failure = PressInvent(fields, generator);
    // ASSERT rather than EXPECT, since the next line dereferences the optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, c.message);
    // The first category's word was chained; the second list was loaded.
    EXPECT_EQ(fields.result.text, u"老虎形");
    // Read from the controls themselves, so this also proves that a failed run still releases its
    // held writes.
    EXPECT_EQ(fields.slots[0].text, SlotText(ColourWords, 0));
    // A later press works again.
    generator.throwAtDraw = 0;
    generator.values = {Pick(0, 60), Pick(0, 14)};
    EXPECT_EQ(PressInvent(fields, generator), std::nullopt);
    // The 老虎形 left by the failed press does not appear twice, so a press starts its result afresh.
    EXPECT_EQ(fields.result.text, u"老虎形红色的椅子");
}

// NaNDraw fails when the draw is turned into an index, the other two inside the generator. An
// unknown exception carries no text, so a fixed phrase stands in its message.
const FailureCase kFailures[] = {
    {"NaNDraw", std::numeric_limits<float>::quiet_NaN(), 0, ScriptedGenerator::Fault::Standard,
     u"发明没有完成。\n运行时错误：随机抽取的序号超出整数范围。"},
    {"StandardException", 0.0f, 2, ScriptedGenerator::Fault::Standard,
     u"发明没有完成。\n运行时错误：generator broke"},
    {"UnknownException", 0.0f, 2, ScriptedGenerator::Fault::Unknown,
     u"发明没有完成。\n运行时错误：未知错误。"},
};

// The names become test name suffixes, so each must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Window, PressFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel2
