// Every row of the model table, from the outside: what the model's slot and
// resolution replies make and name, and which builder its plans reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "comm/reply_line.h"
#include "corlane/fstr.h"
#include "model/board.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_settings.h"
#include "model/sig_out.h"
#include "model/sig_src.h"
#include "plan/input_wait.h"
#include "replies/reply_dispatcher.h"
#include "tests/builder/apply_test_support.h"

// Names the failing row.
void PrintTo(const ModelRow& row, std::ostream* out)
{
    *out << "model " << row.code;
}

namespace {

// Null: the reply made nothing there.
struct ModelCase {
    int32_t code;
    const char* input;     // source 100 after an HDMI input board in slot 1
    const char* sdiInput;  // source 100 after an SDI signal on its port 0
    const char* output;    // output 10800 after a DVI output board in slot 8
    const char* sdiBoard;  // board 2's kind and source 200's name after an SDI board in slot 2
    const char* firstLine; // the first line a one-window plan queues
    bool slot10;           // an SDI board in slot 10 makes source 1000 (not where outputs are)
    const char* sizeReply; // reports source 100's size, width and height as %d
};

// Start and end: an end before its start is no picture.
constexpr const char* kFpga = "I_F RISR 1 0 0 0 %d %d 2 6000";
const ModelCase kCases[] = {
    {1, nullptr, nullptr, nullptr, "0 SDI2_1", "INPUT_FPGA SET_WINDOWS_USE_SCALER 1", true,
     "SW READ_INPUT_SOURCE_RESOLUTION 100 0 0 %d %d"},
    {2, nullptr, nullptr, nullptr, "0 SDI2_1", "INPUT_FPGA SET_WINDOWS_LAYOUT 0 0 1920 1080", true,
     "BOARD READ_INPUT_SOURCE_RESOLUTION 1 0 0 0 %d %d"},
    {3, nullptr, nullptr, nullptr, "0 SDI2_1", "INPUT_FPGA CSUSE 1", false, "GP RISR 1 0 0 0 %d %d"},
    {4, nullptr, nullptr, nullptr, "4 输入2_1", "INPUT_FPGA CLEAR_SCALER_USE 0", false,
     "BOARD READ_INPUT_SOURCE_RESOLUTION 1 0 0 0 %d %d"},
    {5, "", "", "", "0 SDI2_1", "INPUT_FPGA VIDEO_OUTPUT_SETUP 1 0 0 1920 1080 0 1919 0 1079 1920 1080", true, kFpga},
    {6, nullptr, "输入板1_SDI1", nullptr, "0 SDI2_1", "GP SDMI 0", false,
     "INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION 1 0 0 0 %d %d 2 0"},
    {7, "2_1 Signal", "2_1 SDI", "输出 7_1", "4 输入2_1", "O_F SCALER_SETUP 10 0 0 320 240 0 319 0 239 320 240", false,
     kFpga},
    {8, "2_1 Signal", "2_1 SDI", "输出 0_1", "4 输入2_1", "I_F SWL 1 0 1920 2400", false, kFpga},
    {9, "2_1 Signal", "2_1 SDI", "输出 7_1", "4 输入2_1", "I_F SWL 10 0 1920 1080", false, kFpga},
    {10, "2_1 Signal", "2_1 SDI", "输出 0_1", "4 输入2_1", "I_F SWL 1 0 1920 2400", false, kFpga},
};

std::optional<std::string> SourceName(const CQelProcessor& processor, uint32_t id)
{
    const auto source = processor.GetSigSrc(id);
    return source ? std::optional(source->GetName()) : std::nullopt;
}

std::optional<std::string> Expected(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

class ModelTable : public ::testing::TestWithParam<ModelRow> {};

} // namespace

TEST_P(ModelTable, RepliesNameAndBuildAsTheModelDoes)
{
    const ModelRow& row = GetParam();
    const auto found = std::find_if(std::begin(kCases), std::end(kCases), [&](auto& c) { return c.code == row.code; });
    ASSERT_NE(found, std::end(kCases)) << "no case for model " << row.code;
    EXPECT_EQ(ModelRows().size(), std::size(kCases)); // no row dropped
    const ModelCase& expected = *found;

    {
        ApplyFixture f(row.code);
        const auto reply = [&](const std::string& text) {
            return ParseDeviceReply(f.processor->settings().GetChannelId(), NormalizedReplyLine(text + "\r\n"));
        };
        reply("GP RSMG 1 1 2 0");
        EXPECT_EQ(SourceName(*f.processor, 100), Expected(expected.input));
        // The discovery's inputs wait for their sizes.
        const auto made = f.processor->GetSigSrc(100);
        EXPECT_TRUE(!made || SizeUnread(*f.processor, *made));
        reply("INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION 1 0 0 0 1920 1080 3 6000");
        EXPECT_EQ(SourceName(*f.processor, 100), Expected(expected.sdiInput));
        reply("GP RSMG 8 15 1 4");
        const auto output = f.processor->GetSigOut(10800);
        EXPECT_EQ(output ? std::optional(output->GetName()) : std::nullopt, Expected(expected.output));
        reply("BOARD READ_SLOT_MESSAGE 2 2");
        const auto board = f.processor->GetBoard(2);
        EXPECT_EQ(std::to_string(board ? board->GetType() : 0) + " " + SourceName(*f.processor, 200).value_or("-"),
                  expected.sdiBoard);
        reply("BOARD READ_SLOT_MESSAGE 10 2");
        EXPECT_EQ(SourceName(*f.processor, 1000).has_value(), expected.slot10);
        // Model (0: every 8-part model), the largest number for %d taken,
        // the first refused, the reply: slots past the slot query or where
        // boards of the other direction sit, port and scaler counts.
        for (const char* edge :
             {"1 99 100 BOARD READ_SLOT_MESSAGE %d 2", "2 15 16 BOARD READ_SLOT_MESSAGE %d 2", "3 9 10 GP RISMG %d 3",
              "3 99 100 GP ROSMG %d 0", "4 9 10 BOARD READ_SLOT_MESSAGE %d 2", "4 15 16 BOARD READ_SLOT_MESSAGE %d 2",
              "4 15 16 BOARD READ_SLOT_MESSAGE %d 3", "5 99 100 GP RSMG %d 3 1 0", "5 255 256 GP RSMG %d 15 1 4",
              "6 9 10 GP RSMG %d 3 1 0", "6 255 256 GP RSMG %d 6 3 2", "6 255 256 GP RSMG 12 6 %d 2",
              "0 9 10 GP RSMG %d 3 1 0", "0 99 100 GP RSMG %d 3 1 0", "0 99 100 BOARD READ_SLOT_MESSAGE %d 3",
              "0 255 256 GP RSMG %d 15 1 4", "0 255 256 GP RSMG 99 15 3 %d"}) {
            int code = 0, largest = 0, first = 0, at = 0;
            std::sscanf(edge, "%d %d %d %n", &code, &largest, &first, &at);
            if (code != row.code && (code != 0 || row.family != ModelFamily::kEightPart))
                continue;
            for (const auto& [number, taken] : {std::pair{largest, true}, {first, false}})
                EXPECT_EQ(reply(qz::vok::fstr_format(edge + at, number)), taken) << edge << ": " << number;
        }
    }

    ApplyFixture f(row.code);
    f.Standard();
    auto plan = MakePlan(1, 2);
    AddWindow(*plan, {0, 0, 1920, 1080});
    EXPECT_TRUE(plan->Apply(0, nullptr));
    const auto pushes = f.recorder.Pushes();
    ASSERT_FALSE(pushes.empty());
    EXPECT_EQ(pushes.front().text.substr(0, pushes.front().text.find("\r\n")), expected.firstLine);

    // Each form that reports an input size: 1 x 1 is taken; 0 one way or
    // an end before its start is no signal, and read as such.
    EXPECT_TRUE(SizeUnread(*f.processor, *f.processor->GetSigSrc(100)));
    f.processor->GetSigSrc(100)->SetType(6); // a DVI input, as model 6's form reports it
    for (const auto& [width, height, taken] :
         {std::tuple{1920, 1080, true}, {0, 720, false}, {1, 1, true}, {-1, -1, false}}) {
        const std::string line = qz::vok::fstr_format(expected.sizeReply, width, height);
        ParseDeviceReply(f.processor->settings().GetChannelId(), NormalizedReplyLine(line + "\r\n"));
        const auto source = f.processor->GetSigSrc(100);
        ASSERT_TRUE(source && !SizeUnread(*f.processor, *source)) << line;
        const Resolution size = source->GetResolution();
        EXPECT_EQ(source->IsJoined(), taken) << line;
        EXPECT_TRUE(taken ? size == (Resolution{width, height, 60})
                          : (size.width > 0 && size.height > 0) || size == (Resolution{0, 0, 60}))
            << line << ": " << size.width << " x " << size.height;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ModelTable, ::testing::ValuesIn(ModelRows()),
                         [](const auto& info) { return "Model" + std::to_string(info.param.code); });
