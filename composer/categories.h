// The category table: one row for each selection box, in the order the run
// visits them. Rows k and k + 10 are the same category offered twice.
#pragma once

#include <array>
#include <string_view>

#include "word_lists.h"

namespace vantrel2 {

// The texts placed before and after the drawn word.
struct Template {
    std::u16string_view before;
    std::u16string_view after;
};

struct Category {
    int order;  // also the number of the box that switches the row on
    std::u16string_view caption;
    const WordList* list;
    int DrawCount;            // the draw takes an index in 0..DrawCount-1
    Template LeadTemplate;    // when the result text is still empty
    Template FollowTemplate;  // otherwise; appended to the result text
};

// clang-format off
inline constexpr std::array<Category, 20> kCategories{{
    // order caption   list            N    lead template       follow template
    { 1, u"动物1", &AnimalWords,    60, {u"",      u"形"},   {u"",       u"状"}},
    { 2, u"植物1", &PlantWords,     60, {u"",      u"形"},   {u"",       u"状"}},
    { 3, u"自然1", &NatureWords,    24, {u"",      u"样子"}, {u"",       u"图案"}},
    { 4, u"人造1", &ManMadeWords1,  60, {u"带",    u"的"},   {u"附带有", u"的"}},
    { 5, u"部位1", &PositionWords,  14, {u"",      u"有"},   {u"在",     u""}},
    { 6, u"动作1", &ActionWords,    24, {u"",      u""},     {u"",       u""}},
    { 7, u"颜色1", &ColourWords,    14, {u"",      u"色"},   {u"",       u"色"}},
    { 8, u"味道1", &TasteWords,     10, {u"",      u"味"},   {u"",       u"味"}},
    { 9, u"负面1", &NegativeWords,  34, {u"",      u"灾难"}, {u"",       u"景象"}},
    {10, u"充入1", &FillingWords1,  18, {u"并充有", u"的"},  {u"并充有", u"的"}},
    {11, u"动物2", &AnimalWords,    60, {u"",      u"形"},   {u"",       u"状"}},
    {12, u"植物2", &PlantWords,     60, {u"",      u"形"},   {u"",       u"状"}},
    {13, u"自然2", &NatureWords,    24, {u"",      u"样子"}, {u"",       u"图案"}},
    {14, u"人造2", &ManMadeWords2,  45, {u"带",    u"的"},   {u"附带有", u"的"}},
    {15, u"部位2", &PositionWords,  14, {u"",      u"有"},   {u"在",     u""}},
    {16, u"动作2", &ActionWords,    24, {u"",      u""},     {u"",       u""}},
    {17, u"颜色2", &ColourWords,    14, {u"",      u"色"},   {u"",       u"色"}},
    {18, u"味道2", &TasteWords,     10, {u"",      u"味"},   {u"",       u"味"}},
    {19, u"负面2", &NegativeWords,  34, {u"",      u"灾难"}, {u"",       u"景象"}},
    {20, u"充入2", &FillingWords2,   7, {u"并充有", u"的"},  {u"并充有", u"的"}},
}};
// clang-format on

// The row of box `order`, 1..20.
constexpr const Category& CategoryOf(int order) { return kCategories[order - 1]; }

}  // namespace vantrel2
