// The names of the inputs a wait is waiting for, as the operator reads them.
#include <gtest/gtest.h>

#include "views/input_wait_texts.h"

// Up to the bound, then how many more; one past it is named, never "1 more".
TEST(InputWaitTexts, NameUpToTheBoundThenCountTwoOrMore)
{
    std::vector<std::string> names = {"1_1 %2"}; // a place marker of its own stays as it is
    for (int board = 2; board <= 12; ++board)
        names.push_back(std::to_string(board) + "_1");
    const auto first = [&](size_t count) {
        return std::vector<std::string>(names.begin(), names.begin() + long(count));
    };
    const std::string lead = "A\n未读取的输入：1_1 %2、2_1、3_1、4_1、5_1、6_1、7_1、8_1、9_1、10_1";
    // Names, shown at most; what the band or the window reads.
    const std::tuple<size_t, size_t, std::string> lists[] = {
        {0, 3, ""},
        {3, 3, "1_1 %2、2_1、3_1"},
        {4, 3, "1_1 %2、2_1、3_1、4_1"},
        {5, 3, "1_1 %2、2_1、3_1 以及另外 2 个"},
    };
    for (const auto& [count, shown, text] : lists)
        EXPECT_EQ(NamesList(first(count), shown).toStdString(), text) << count;
    EXPECT_EQ(WithUnreadNames("A", first(10)).toStdString(), lead);
    EXPECT_EQ(WithUnreadNames("A", first(11)).toStdString(), lead + "、11_1");
    EXPECT_EQ(WithUnreadNames("A", names).toStdString(), lead + " 以及另外 2 个");
    EXPECT_EQ(WithUnreadNames("A", {}).toStdString(), "A");
}
