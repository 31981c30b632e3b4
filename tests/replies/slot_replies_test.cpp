/*
 * Checks how slot replies from a processor build, reuse and remove boards, signal sources and
 * outputs in the processor model. Each test passes reply text through the fixture's Reply. It then
 * checks the records, the events drained from the queue and, for model 6, the queries written to a
 * recording channel. The kind set with SetKind before a reply changes what the same reply makes,
 * as the table of cases at the end shows. Small helpers flatten sources and outputs into vectors
 * so a whole result compares in one expectation.
 */
#include <chrono>

#include "comm/net_manager.h"
#include "core/events.h"
#include "model/board.h"
#include "model/processor_link.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "replies/port_names.h"
#include "tests/replies/reply_test_support.h"
#include "tests/support/queued_events.h"
#include "tests/support/recording_channel.h"
#include "tests/support/test_files.h"

using namespace std::chrono_literals;
using tavrix::test::DatedLog;

namespace {

// Ids come in the order GetSigSrcs yields them, so comparisons also check order.
std::vector<uint32_t> SourceIds(const CQelProcessor& processor)
{
    std::vector<uint32_t> ids;
    for (const auto& source : processor.GetSigSrcs())
        ids.push_back(source->GetId());
    return ids;
}

// Each output reads as its id, a space and its name, e.g. "1100 输出11".
std::vector<std::string> Outputs(const CQelProcessor& processor)
{
    std::vector<std::string> outputs;
    for (const auto& output : processor.GetSigOuts())
        outputs.push_back(std::to_string(output->GetId()) + " " + output->GetName());
    return outputs;
}

// Both ends are included: Range(200, 227) gives the 28 ids 200 to 227.
std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

using Texts = std::vector<std::string>;

} // namespace

// Kind 1 at slot 2 makes board 2 with 28 sources. Tile 205 is the sixth, "Video2_6", at (1280,
// 540) with a size of 640 x 540. Sources 224 to 227 carry the "6Videos" names.
TEST_F(ReplyTest, InputSlotReplyMakesAndRemovesAMultiViewBoard)
{
    EXPECT_TRUE(Reply("GP RISMG 2 1"));
    ASSERT_NE(processor_->GetBoard(2), nullptr);
    EXPECT_EQ(processor_->GetBoard(2)->GetName(), "Video_2");
    EXPECT_EQ(SourceIds(*processor_), Range(200, 227));
    const auto tile = processor_->GetSigSrc(205)->GetValues();
    EXPECT_EQ(tile.name, "Video2_6");
    EXPECT_EQ((std::pair{tile.startPoint.x, tile.startPoint.y}), (std::pair{1280, 540}));
    EXPECT_EQ(tile.resolution, (Resolution{640, 540, 60}));
    EXPECT_EQ(processor_->GetSigSrc(201)->GetValues().startPoint.x, 640);
    EXPECT_EQ(processor_->GetSigSrc(224)->GetName(), "6Videos2_1");
    EXPECT_EQ(processor_->GetSigSrc(227)->GetName(), "6Videos2_4");
    // Drained here so the repeat below must add no events of its own.
    auto events = DrainEvents();
    EXPECT_EQ(EventsOf<CSigSrcAddedEvent>(events).size(), 28u);
    EXPECT_TRUE(Reply("GP RISMG 2 1")); // the same board again changes nothing
    EXPECT_TRUE(DrainEvents().empty());

    // Kind 7 at the same slot removes the board and all 28 sources, each with one removed event.
    EXPECT_TRUE(Reply("GP RISMG 2 7"));
    EXPECT_EQ(processor_->GetBoard(2), nullptr);
    EXPECT_EQ(processor_->records().GetSigSrcCount(), 0u);
    events = DrainEvents();
    EXPECT_EQ(EventsOf<CSigSrcRemovedEvent>(events).size(), 28u);

    // Ids past the 32-bit range make nothing.
    EXPECT_FALSE(Reply("GP RISMG 42949673 0"));
    EXPECT_FALSE(Reply("GP RISMG 4294967295 0"));
    EXPECT_EQ(processor_->records().GetBoardCount(), 0u);
}

// Kind 0 at output slot 1 makes board 11 of type 21 with outputs 1100 to 1103; kind 1 at that slot
// takes them all away.
TEST_F(ReplyTest, OutputSlotReplyMakesFourOutputs)
{
    EXPECT_TRUE(Reply("GP ROSMG 1 0"));
    ASSERT_NE(processor_->GetBoard(11), nullptr);
    EXPECT_EQ(processor_->GetBoard(11)->GetType(), 21);
    EXPECT_EQ(Outputs(*processor_), (Texts{"1100 输出11", "1101 输出12", "1102 输出13", "1103 输出14"}));
    EXPECT_TRUE(Reply("GP ROSMG 1 1"));
    EXPECT_EQ(processor_->GetBoard(11), nullptr);
    EXPECT_EQ(processor_->GetSigOutCount(), 0u);
}

TEST_F(ReplyTest, SlotMessageDescribesBoardsByDescriptor)
{
    processor_->SetKind(8);
    EXPECT_TRUE(Reply("GP RSMG 9 15 3 4")); // an output board: id 100 + slot
    const auto board = processor_->GetBoard(109);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetName(), "DVI");
    EXPECT_EQ(Outputs(*processor_), (Texts{"10900 输出 1_1", "10901 输出 1_2", "10902 输出 1_3"}));
    // Holds the output records so the repeat below can be shown to keep the very same ones, not
    // equal copies.
    const auto before = processor_->GetSigOuts();
    EXPECT_TRUE(Reply("GP RSMG 9 15 3 4"));
    EXPECT_EQ(processor_->GetSigOuts(), before); // the very same records
    EXPECT_EQ(processor_->GetBoard(109), board);

    // Input boards; a CVBS board's ports 4 and up skip four ids.
    EXPECT_TRUE(Reply("GP RSMG 1 2 4 0"));
    EXPECT_TRUE(Reply("GP RSMG 3 4 6 0"));
    // Slot 1 with four ports gives 100 to 103. CVBS slot 3 with six ports gives 300 to 303, then
    // ports 4 and 5 land at 304 + 4 = 308 and 309.
    EXPECT_EQ(SourceIds(*processor_), (std::vector<uint32_t>{100, 101, 102, 103, 300, 301, 302, 303, 308, 309}));
    EXPECT_EQ(processor_->GetSigSrc(101)->GetName(), "2_2 Signal");
    // Descriptor 255 empties slot 3: its board and its six sources go, and slot 1's stay.
    EXPECT_TRUE(Reply("GP RSMG 3 255 0 0"));
    EXPECT_EQ(processor_->GetBoard(3), nullptr);
    EXPECT_EQ(SourceIds(*processor_), Range(100, 103));
    EXPECT_FALSE(Reply("GP RSMG 1 8 4 2")); // no such descriptor

    // A port count that runs into the next board's ids is refused whole.
    LogEverything();
    DrainEvents();
    EXPECT_FALSE(Reply("GP RSMG 1 2 2147483647 0"));
    EXPECT_FALSE(Reply("GP RSMG 5 4 97 0")); // CVBS port 96 would be id 600
    // The first character of each entry is the model kind; the rest is the reply.
    for (const std::string line :
         {"5GP RSMG -1 15 3 4", "6GP RSMG 10 0 2 0", "6GP RSMG 1 0 -5 0", "3GP RISMG 10 0",
          "4BOARD READ_SLOT_MESSAGE 10 0", "8GP RSMG 2 15 -1 4", "8GP RSMG 2 2 4 256", "8GP RSMG 256 15 3 4"}) {
        processor_->SetKind(line[0] - '0');
        EXPECT_FALSE(Reply(line.substr(1))) << line; // counts outside 0 to 255, slots the model lacks
    }
    // Only boards 1 and 109 remain after every refusal.
    EXPECT_EQ(processor_->records().GetBoardCount(), 2u);
    EXPECT_EQ(SourceIds(*processor_), Range(100, 103));
    EXPECT_TRUE(DrainEvents().empty());
    EXPECT_NE(DatedLog("TAVRIX").find("count out of range: GP RSMG 1 2 2147483647 0"), std::string::npos);
    // With 96 ports the last, port 95, is 500 + 95 + 4 = 599, still inside slot 5's ids.
    EXPECT_TRUE(Reply("GP RSMG 5 4 96 0"));
    EXPECT_NE(processor_->GetSigSrc(599), nullptr);
    EXPECT_TRUE(Reply("GP RSMG 99 15 3 255")); // the last slot, the most scalers
}

TEST_F(ReplyTest, Model6SlotMessageQueuesItsQueries)
{
    // The channel's registered id becomes the processor's channel and is passed with each reply,
    // so any queries the replies raise go to this channel.
    auto channel = std::make_shared<CRecordingChannel>(&CNetManager::get_instance(), "PRO_Tcp_1");
    const uint32_t id = CNetManager::get_instance().Register(channel);
    processor_->settings().SetChannelId(id);
    channel->Open(); // no address: records without sending
    processor_->link().SetSenderPause(0);
    processor_->SetKind(6);

    EXPECT_TRUE(Reply("GP RSMG 1 6 2 0", id));
    EXPECT_EQ(Outputs(*processor_), (Texts{"1100 DVI1/SDI1", "1101 DVI2/SDI2"}));
    const auto wall = processor_->GetWall();
    EXPECT_EQ((std::pair{wall.rows, wall.cols}), (std::pair{1, 2}));
    // Cells map (row, column) to output ids: two outputs on one row fill a 1 x 2 wall.
    EXPECT_EQ(wall.cells, (CQelProcessor::WallMap{{{0, 0}, 1100}, {{0, 1}, 1101}}));
    EXPECT_EQ(processor_->GetOutputResolution(), (Resolution{1920, 1080, 60}));
    EXPECT_TRUE(Reply("GP RSMG 2 0 2 0", id));
    // Descriptor 255 is refused for kind 6.
    EXPECT_FALSE(Reply("GP RSMG 1 255 0 0", id));

    // Slot 1's two outputs are each asked with GOT, then slot 2's two ports are each asked their
    // resolution, in that order.
    const Texts expected{"GP GOT 1 0\r\n", "GP GOT 1 1\r\n", "INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION 2 0\r\n",
                         "INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION 2 1\r\n"};
    // The lines are written off the test's thread, so the test waits for all four, for up to 60 s.
    tavrix::test::WaitFor([&] { return channel->Texts().size() >= expected.size(); }, 60s);
    EXPECT_EQ(channel->Texts(), expected);
    // Unregisters the channel so it does not outlive the test in the shared manager.
    CNetManager::get_instance().CloseAndRemove(id);
}

TEST_F(ReplyTest, PortNamesComeFromTheProcessorFileOrTheirNumbers)
{
    // Kind 6 has no number-based name, so without a file entry the name is empty.
    EXPECT_EQ(LoadProcessorPortNames(100, 6, 3), "");
    EXPECT_EQ(LoadProcessorPortNames(10902, 7, 0), "输出 8_3");
    EXPECT_EQ(LoadProcessorPortNames(100, 8, 3), "2_1 HDMI");
    EXPECT_EQ(LoadProcessorPortNames(205, 9, 11), "3_10 CVBS");
    EXPECT_EQ(LoadProcessorPortNames(203, 10, 42), "3_4 Signal");

    // The file has one entry with no id, a duplicate id 100 and an empty name for 101.
    ASSERT_TRUE(tavrix::test::ReplaceText(CQelProcessor::ProFilePath(),
                                          "<Processor version=\"V1\"><SignalSource><SigSrc name=\"无号\"/>"
                                          "<SigSrc id=\"100\" name=\"主输入\"/><SigSrc id=\"100\" name=\"second\"/>"
                                          "<SigSrc id=\"101\" name=\"\"/></SignalSource></Processor>"));
    // Of the two entries for id 100, the first one's name is used.
    EXPECT_EQ(LoadProcessorPortNames(100, 8, 3), "主输入");
    EXPECT_EQ(LoadProcessorPortNames(0, 8, 3), "无号"); // no id reads as 0
    // An empty name in the file falls back to the number-based name.
    EXPECT_EQ(LoadProcessorPortNames(101, 8, 3), "2_2 HDMI");
    // A cut-off file gives no names at all, so every lookup falls back to numbers.
    ASSERT_TRUE(tavrix::test::ReplaceText(CQelProcessor::ProFilePath(), "<Processor><Sig"));
    EXPECT_EQ(LoadProcessorPortNames(100, 8, 3), "2_1 HDMI");
}

TEST_F(ReplyTest, FourWayInputFollowsItsSelectedPicture)
{
    processor_->SetKind(4);
    // Under kind 4, code 6 at slot 2 makes one source, 200, with four child pictures.
    EXPECT_TRUE(Reply("BOARD READ_SLOT_MESSAGE 2 6"));
    const auto source = processor_->GetSigSrc(200);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetName(), "输入2_1");
    EXPECT_EQ(source->GetChildCount(), 4u);
    DrainEvents();
    // The switch reply selects child 3 and raises exactly one child-changed event.
    EXPECT_TRUE(Reply("BOARD GET_INPUT_VIDEO_SWITCH 2 3"));
    EXPECT_EQ(source->GetCurChildId(), 3u);
    const auto events = DrainEvents();
    EXPECT_EQ(EventsOf<CSigSrcChildChangedEvent>(events).size(), 1u);

    // Each picture reports its size; only the selected one sizes the input.
    EXPECT_TRUE(Reply("BOARD READ_INPUT_SOURCE_RESOLUTION 2 1 5 6 720 576"));
    EXPECT_EQ(source->GetChild(1)->GetResolution(), (Resolution{720, 576, 60}));
    // Child 1 is not selected, so only the child is sized and the source keeps its own 704 x 474.
    EXPECT_EQ(source->GetResolution(), (Resolution{704, 474, 60}));
    EXPECT_TRUE(Reply("BOARD READ_INPUT_SOURCE_RESOLUTION 2 3 5 6 720 480"));
    EXPECT_EQ(source->GetResolution(), (Resolution{720, 480, 60}));

    // A picture without signal has no size, nor has the input switched to it.
    EXPECT_TRUE(Reply("BOARD READ_INPUT_SOURCE_RESOLUTION 2 2 0 0 0 0"));
    EXPECT_TRUE(Reply("BOARD GET_INPUT_VIDEO_SWITCH 2 2"));
    // Child 2 has reported no signal, so switching to it leaves the source at 0 x 0, still at 60.
    EXPECT_EQ(source->GetResolution(), (Resolution{0, 0, 60}));
}

TEST_F(ReplyTest, BoardCodesGiveTheirBoardAndSourceKinds)
{
    // What a reply about slot 2 made: each board as id:kind, then each source.
    const struct {
        int model;
        const char* reply;
        const char* made;
    } cases[] = {
        {8, "BOARD READ_SLOT_MESSAGE 2 0", "2:2 200:1"},
        {8, "BOARD READ_SLOT_MESSAGE 2 1", "2:3 200:101"},
        {8, "BOARD READ_SLOT_MESSAGE 2 2", "2:4 200:2"},
        {8, "BOARD READ_SLOT_MESSAGE 2 3", "10:21"},
        {8, "BOARD READ_SLOT_MESSAGE 2 6", "2:2 200:10"},
        {8, "BOARD READ_SLOT_MESSAGE 2 5", "2:1"},
        {1, "BOARD READ_SLOT_MESSAGE 2 0", "200:1"},
        {1, "BOARD READ_SLOT_MESSAGE 2 1", "200:101"},
        {1, "BOARD READ_SLOT_MESSAGE 2 2", "200:2"},
        {1, "BOARD READ_SLOT_MESSAGE 2 5", ""},
        {8, "GP RISMG 2 0", "2:1 200:3 201:3 202:3 203:3"},
        {8, "GP RISMG 2 2", "2:3 200:101 201:101 202:101 203:101"},
        {8, "GP RISMG 2 3", "2:4 200:2 201:2 202:2 203:2"},
        {8, "GP RISMG 2 4", "2:5 200:7 201:7"},
        {8, "GP RSMG 2 0 1 0", "2:3 200:0"},
        {8, "GP RSMG 2 1 1 0", "2:1 200:0"},
        {8, "GP RSMG 2 2 1 0", "2:6 200:0"},
        {8, "GP RSMG 2 3 1 0", "2:4 200:0"},
        {8, "GP RSMG 2 4 1 0", "2:7 200:0"},
        {8, "GP RSMG 2 5 1 0", "2:5 200:0"},
        {8, "GP RSMG 2 6 1 0", "2:8 200:0"},
        {8, "GP RSMG 2 7 1 0", "2:9 200:0"},
        {8, "GP RSMG 2 15 1 0", "102:21"},
        {8, "GP RSMG 2 16 1 0", "102:21"},
        {8, "GP RSMG 2 17 1 0", "102:21"},
        {8, "GP RSMG 2 18 1 0", "102:23"},
        {8, "GP RSMG 2 19 1 0", "102:21"},
    };
    for (const auto& c : cases) {
        processor_->SetKind(c.model);
        // The result is not checked: a refused reply shows up as a made string with nothing in it.
        Reply(c.reply);
        std::string made;
        for (const auto& board : processor_->records().GetBoards())
            made += std::to_string(board->GetId()) + ":" + std::to_string(board->GetType()) + " ";
        for (const auto& source : processor_->GetSigSrcs())
            made += std::to_string(source->GetId()) + ":" + std::to_string(source->GetType()) + " ";
        // Each entry is built with a trailing space, so the expected text gets one too unless it
        // is empty.
        EXPECT_EQ(made, c.made + std::string(*c.made ? " " : "")) << c.model << " " << c.reply;
        // Boards and sources are cleared so each case starts from an empty processor.
        for (const auto& board : processor_->records().GetBoards())
            processor_->records().RemoveBoard(board->GetId());
        // SourceIds returns a copy, so the removals below do not touch the list being walked.
        for (const auto id : SourceIds(*processor_))
            processor_->RemoveSigSrc(id);
    }
}
