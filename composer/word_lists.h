// The twelve word lists: the composer's vocabulary.
//
// Loading a list writes 60 slot texts into word slots 0..59: the real words
// first, then (only FillingWords2) empty texts, then filler texts, the
// decimal number of the slot plus one ("11" .. "60"). A draw never reaches
// beyond the real words, yet every load writes all 60 slots.
#pragma once

#include <span>
#include <string_view>

namespace vantrel2 {

// A word list is a view of a constant array plus the slot where numbered filler begins, and
// SlotText turns that pair into the text of one slot. LoadWordList in composer.cpp asks for slots
// 0 to 59 in order, so each load overwrites what the previous category left there. ComposeCategory
// then draws an index below the category's draw count, which a static_assert in composer.cpp ties
// to the size of the list. Adding or removing a word therefore means changing that draw count too,
// and often the filler start given at the end of this file.
inline constexpr int kListSlotCount = 60;

// For slot s, SlotText tests the words first, then the gap, then falls through to the filler. With
// 14 words and firstFillerSlot 14, slot 13 gives the last word and slot 14 gives "15".
struct WordList {
    // A view that owns nothing; the arrays in namespace lists have static storage, so it stays
    // valid for the whole run.
    std::span<const std::u16string_view> words;
    // Slots from words.size() up to here receive the empty text.
    int firstFillerSlot;
};

// The text that loading `list` puts into word slot `slot`, 0 <= slot < 60.
std::u16string_view SlotText(const WordList& list, int slot);

namespace lists {

// clang-format off
inline constexpr std::u16string_view kAnimal[] = {
    u"老虎", u"狮子", u"大象", u"豹子", u"熊", u"狗", u"猫", u"鼠", u"兔", u"牛",
    u"羊", u"马", u"猪", u"蛇", u"龙", u"鸡", u"鸭", u"鹅", u"乌龟", u"鲸鱼",
    u"海豚", u"鲨鱼", u"乌贼", u"鳄鱼", u"蛇", u"蚂蚁", u"蜜蜂", u"蚊子", u"麻雀", u"兔子",
    u"袋鼠", u"青蛙", u"乌鸦", u"企鹅", u"恐龙", u"鹰", u"甲壳虫", u"鸽子", u"驴", u"海马",
    u"海象", u"海狮", u"螃蟹", u"鱿鱼", u"章鱼", u"带鱼", u"跳蚤", u"泥鳅", u"虾", u"鸳鸯",
    u"鹦鹉", u"天鹅", u"丹顶鹤", u"杜鹃", u"猴", u"猩猩", u"黄鼠狼", u"河马", u"斑马", u"长颈鹿",
};

// Sixty words fill every slot, so this list leaves no room for filler; a further word would never
// be loaded, because loading stops at slot 59.
inline constexpr std::u16string_view kPlant[] = {
    u"柳树", u"杨树", u"槐树", u"梧桐树", u"月季", u"牡丹", u"菊花", u"桑树", u"银杏树", u"桃树",
    u"杏树", u"梨树", u"核桃树", u"苹果树", u"枣树", u"葡萄树", u"李子树", u"黄果树", u"玉米", u"小麦",
    u"谷子", u"黄豆", u"大米", u"苇子", u"黄瓜", u"苦瓜", u"白菜", u"芹菜", u"茄子", u"西红柿",
    u"南瓜", u"扁豆", u"豆角", u"土豆", u"玫瑰", u"郁金香", u"夜来香", u"玉兰", u"蔷薇", u"山丹丹",
    u"金达莱", u"兰花", u"含羞草", u"茉莉花", u"香蕉", u"桔子", u"栗子", u"梨", u"桃", u"杏",
    u"芝麻", u"竹子", u"松树", u"花生", u"辣椒", u"西兰花", u"棉花", u"小葱", u"黄花菜", u"韭菜",
};

// A word that stands twice is drawn twice as often: 火山 is in slots 12 and 22, so it comes up for 2
// of the 24 indexes. Dropping one copy would change the odds as well as the count.
inline constexpr std::u16string_view kNature[] = {
    u"草原", u"太平洋", u"海洋3", u"湖泊", u"山脉", u"长江", u"黄河", u"河流", u"冰", u"雪",
    u"北极", u"南极", u"火山", u"光", u"太阳", u"月亮", u"星星", u"雷电", u"下雨", u"下雪",
    u"刮风", u"洪水", u"火山", u"地球",
};

inline constexpr std::u16string_view kManMade1[] = {
    u"录音机", u"手表", u"温度计", u"发光管", u"手机", u"剃须刀", u"梳子", u"照相机", u"MP4", u"饺子",
    u"面条", u"花卷", u"包子", u"大饼", u"馒头", u"汽车", u"飞机", u"大炮", u"火箭", u"轮船",
    u"手枪", u"地雷", u"电视", u"电影", u"鼠标", u"电脑", u"电话", u"计算器", u"钥匙", u"书本",
    u"杯子", u"被子", u"书包", u"名片", u"椅子", u"桌子", u"暖气片", u"空调", u"水泵", u"风机",
    u"压力容器", u"锅", u"碗", u"瓢", u"勺", u"铲子", u"锄头", u"镐", u"犁", u"拖拉机",
    u"卡车", u"牛车", u"大门", u"电视塔", u"大楼", u"火车", u"风扇", u"光盘", u"纽扣", u"电线",
};

inline constexpr std::u16string_view kPosition[] = {
    u"头部", u"尾部", u"中间对接", u"图案整体混合", u"上部", u"下部", u"左边", u"右边", u"右上部", u"右下部",
    u"左上部", u"左下部", u"四边图案", u"四边形状",
};

inline constexpr std::u16string_view kAction[] = {
    u"粉碎", u"反向", u"并联", u"抬起", u"放下", u"充入", u"蒸发", u"弯曲", u"分解", u"氧化",
    u"还原", u"脱水", u"合成", u"分离", u"磨", u"推", u"睡", u"吃", u"追", u"咬",
    u"变焦", u"调节", u"对光", u"拍照",
};

// The order fixes which draw gives which word: u = 0.5 scales to 0.5 * 14 = 7, and slot 7 holds 白.
inline constexpr std::u16string_view kColour[] = {
    u"红", u"橙", u"黄", u"绿", u"蓝", u"紫", u"灰", u"白", u"黑", u"粉红",
    u"淡绿", u"浅灰", u"浅红", u"淡蓝",
};

inline constexpr std::u16string_view kTaste[] = {
    u"苦", u"辣", u"酸", u"甜", u"咸", u"麻", u"腥", u"油", u"香", u"味",
};

inline constexpr std::u16string_view kNegative[] = {
    u"骷髅", u"污水", u"画皮", u"妖怪", u"杀戮", u"毒药", u"废气", u"毒气", u"烟雾", u"战争",
    u"乞丐", u"受刑", u"杀头", u"脚镣", u"手铐", u"监牢", u"刽子手", u"轰炸", u"冰雹", u"蝗灾",
    u"旱灾", u"洪水", u"暴雨", u"天花", u"萨斯", u"癌症", u"肝炎", u"麻风", u"白血病", u"白化病",
    u"截肢", u"地震", u"火山爆发", u"交通事故",
};

inline constexpr std::u16string_view kFilling1[] = {
    u"空气", u"水", u"油", u"氦气", u"真空", u"麻酱", u"7沙拉", u"巧克力", u"芥末", u"牛奶",
    u"饮料", u"果汁", u"糖", u"果脯", u"枣泥", u"豆沙", u"豆腐", u"甜面酱",
};

// 摩托车 (slots 11 and 24) and 裤子 (slots 7 and 28) each have two of the 45 chances.
inline constexpr std::u16string_view kManMade2[] = {
    u"毛巾", u"浴缸", u"肥皂", u"饮料", u"盘子", u"筷子", u"帽子", u"裤子", u"大衣", u"香烟",
    u"火柴", u"摩托车", u"足球", u"网球", u"高尔夫球", u"圆珠笔", u"钢笔", u"涂料", u"塑料片", u"雨伞",
    u"改锥", u"扳手", u"钉子", u"发光管", u"摩托车", u"自行车", u"玻璃", u"油", u"裤子", u"鞋子",
    u"压力表", u"流量计", u"凸透镜", u"凹透镜", u"吊车", u"推土机", u"螺丝", u"螺母", u"膨胀螺丝", u"裤衩",
    u"乳罩", u"背心", u"耳机", u"磁带", u"发卡",
};

inline constexpr std::u16string_view kFilling2[] = {
    u"海绵", u"蚕丝", u"纤维", u"干燥剂", u"防腐剂", u"棉花", u"隔热材料",
};
// clang-format on

}  // namespace lists

inline constexpr WordList AnimalWords{lists::kAnimal, 60};
inline constexpr WordList PlantWords{lists::kPlant, 60};
// Where the second number equals the word count, filler follows the last word directly; here slot
// 24 receives "25". If a word were removed and this number kept, the freed slot would receive the
// empty text.
inline constexpr WordList NatureWords{lists::kNature, 24};
inline constexpr WordList ManMadeWords1{lists::kManMade1, 60};
inline constexpr WordList PositionWords{lists::kPosition, 14};
inline constexpr WordList ActionWords{lists::kAction, 24};
inline constexpr WordList ColourWords{lists::kColour, 14};
// The shortest run before filler: slot 10 receives "11". The static_assert in composer.cpp accepts
// a start as low as 9, whose text "10" is the first with two digits.
inline constexpr WordList TasteWords{lists::kTaste, 10};
inline constexpr WordList NegativeWords{lists::kNegative, 34};
inline constexpr WordList FillingWords1{lists::kFilling1, 18};
inline constexpr WordList ManMadeWords2{lists::kManMade2, 45};
// Only 7 words but filler from slot 18, so slots 7 to 17 receive the empty text and slot 18
// receives "19".
inline constexpr WordList FillingWords2{lists::kFilling2, 18};

}  // namespace vantrel2
