// The wait for a plan's inputs, headless: what it names.
#include <gtest/gtest.h>

#include "plan/input_wait.h"

// Ten names, then how many more: a window that names them keeps its size.
TEST(InputReadWait, NamesTenUnreadInputsThenHowManyMore)
{
    std::vector<std::string> names = {"1_1 %2"}; // a place marker of its own stays as it is
    QString ten = QStringLiteral("1_1 %2");
    for (int board = 2; board <= 11; ++board) {
        names.push_back(std::to_string(board) + "_1 DVI");
        if (board <= 10)
            ten += QStringLiteral("、%1_1 DVI").arg(board);
    }
    const QString lead = QStringLiteral("未读取的输入：");
    EXPECT_EQ(WithUnreadNames("A", std::vector<std::string>(names.begin(), names.begin() + 10)), "A\n" + lead + ten);
    EXPECT_EQ(WithUnreadNames("A", names), "A\n" + lead + ten + QStringLiteral(" 以及另外 1 个"));
    EXPECT_EQ(WithUnreadNames("A", {}), "A");
}
