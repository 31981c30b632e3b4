/*
 * Tests how resolution replies change the processor model: output timings, multi-view tiles and
 * their composite, adjustment indexes, and input resolutions for model 6 and the FPGA models. Each
 * test feeds lines through ReplyTest::Reply, then checks the model and the events drained from the
 * queue. Damaged or out-of-range replies must leave both unchanged.
 */
#include "tests/replies/reply_test_support.h"

#include <tuple>

#include "core/events.h"
#include "model/processor_records.h"
#include "model/sig_src.h"
#include "tests/support/queued_events.h"
#include "tests/support/test_files.h"

using tavrix::test::DatedLog;

TEST_F(ReplyTest, OutputResolutionRepliesSetTheProcessor)
{
    // Hundredths of a hertz, rounded half up.
    for (const auto& [hundredths, rate] : {std::pair{"5994", 60}, {"2997", 30}, {"2949", 29}}) {
        // 5994 hundredths is 59.94 Hz, which rounds to 60. 2997 gives 30, and 2949 gives 29
        // because 29.49 lies below the half.
        EXPECT_TRUE(Reply(std::string("BOARD GET_OUTPUT_RESOLUTION 1920 1080 ") + hundredths));
        EXPECT_EQ(processor_->GetOutputResolution(), (Resolution{1920, 1080, rate}));
    }

    // Interlaced timings keep their large rates.
    const auto left = std::make_shared<CQelSigOut>(1200);
    const auto right = std::make_shared<CQelSigOut>(1201);
    processor_->AddSigOut(left);
    processor_->AddSigOut(right);
    // The second number picks the output: 0 reaches 1200 and 1 reaches 1201. The third number sets
    // the rate, 8 giving 30 Hz and 15 giving 60000.
    EXPECT_TRUE(Reply("GP GOT 2 0 8 0 0 1280 720"));
    EXPECT_TRUE(Reply("GP GOT 2 1 15 0 0 1920 1080"));
    EXPECT_EQ(left->GetResolution(), (Resolution{1280, 720, 30}));
    EXPECT_EQ(right->GetResolution(), (Resolution{1920, 1080, 60000}));
    // The processor's output resolution follows the last GOT reply it took.
    EXPECT_EQ(processor_->GetOutputResolution(), (Resolution{1920, 1080, 60000}));
    EXPECT_FALSE(Reply("GP GOT 2147483647 0 14 0 0 1 1")); // ids past the range: no output
    EXPECT_EQ(processor_->GetOutputResolution(), (Resolution{1920, 1080, 60000}));
    // On a channel that no processor owns, the reply is not taken.
    EXPECT_FALSE(Reply("GP GOT 2 1 15 0 0 1920 1080", kUnowned));

    // The timing carries 16 bits a side: a larger output is damage and
    // changes nothing.
    const std::tuple<const char*, bool, Resolution> edges[] = {
        {"GP GOT 2 0 8 0 0 65535 65535", true, {65535, 65535, 30}},
        {"GP GOT 2 0 8 0 0 65536 1080", false, {65535, 65535, 30}},
        {"GP GOT 2 0 8 0 0 1920 65536", false, {65535, 65535, 30}},
        {"BOARD GET_OUTPUT_RESOLUTION 65535 65535 6000", true, {65535, 65535, 60}},
        {"BOARD GET_OUTPUT_RESOLUTION 65536 1080 6000", false, {65535, 65535, 60}},
        {"BOARD GET_OUTPUT_RESOLUTION 1920 65536 6000", false, {65535, 65535, 60}},
    };
    // Each edge checks the return value and that a refused reply keeps the previous resolution:
    // 65535 fits in 16 bits and 65536 does not.
    for (const auto& [line, taken, output] : edges) {
        EXPECT_EQ(Reply(line), taken) << line;
        EXPECT_EQ(processor_->GetOutputResolution(), output) << line;
    }
}

TEST_F(ReplyTest, MultiViewTileResizesItsComposite)
{
    EXPECT_TRUE(Reply("GP RISMG 3 1"));
    // Tile 7 of board 3 is source 307.
    EXPECT_TRUE(Reply("GP RISR 3 7 0 0 800 600"));
    EXPECT_EQ(processor_->GetSigSrc(307)->GetResolution(), (Resolution{800, 600, 60}));
    // Width of the top row 306-308, height of the left column 306 and 309.
    EXPECT_EQ(processor_->GetSigSrc(325)->GetResolution(), (Resolution{2080, 1080, 60}));
    // The left column's height plus 2147483647 passes 32 bits, so the composite keeps 2080 x 1080
    // although the reply is acknowledged.
    EXPECT_TRUE(Reply("GP RISR 3 9 0 0 640 2147483647")); // sum past 32 bits
    EXPECT_EQ(processor_->GetSigSrc(325)->GetResolution(), (Resolution{2080, 1080, 60}));
}

TEST_F(ReplyTest, AdjustRepliesSetIndexesZeroToThree)
{
    EXPECT_TRUE(Reply("GP RISMG 2 2"));
    const auto source = processor_->GetSigSrc(200);
    const auto before = source->GetAdjust();
    // Index 5, and 4294967295 read as -1, both lie outside 0 to 3, so these replies leave the
    // adjust values as they were.
    EXPECT_TRUE(Reply("BOARD ADV7604_GET_CTRL 2 5 100"));
    EXPECT_TRUE(Reply("BOARD ADV7604_GET_CTRL 2 4294967295 100"));
    EXPECT_EQ(source->GetAdjust(), before);
    EXPECT_TRUE(Reply("BOARD ADV7604_GET_CTRL 2 1 77"));
    // TVP5158 lines carry one more number before the index and value, so this one sets index 3 to
    // 50.
    EXPECT_TRUE(Reply("BOARD TVP5158_GET_CTRL 2 9 3 50"));
    EXPECT_EQ(source->GetAdjust(), (CQelSigSrc::Adjust{before[0], 77, before[2], 50}));
}

TEST_F(ReplyTest, Model6InputResolutionNeedsItsBoard)
{
    processor_->SetKind(6);
    LogEverything();
    // Model 6 takes an input resolution only for a known board, and board 5 is unknown, so the
    // reply is refused and logged.
    EXPECT_FALSE(Reply("INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION 5 0 0 0 1920 1080 0 0"));
    EXPECT_NE(DatedLog("TAVRIX").find("read_input_source_resolution : board 5 not found"), std::string::npos);

    // Board 2 is added, after which input 1 of it becomes source 201.
    EXPECT_TRUE(Reply("GP RSMG 2 0 2 0"));
    DrainEvents();
    EXPECT_TRUE(Reply("INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION 2 1 0 0 1920 1080 3 0"));
    const auto source = processor_->GetSigSrc(201);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetName(), "输入板2_SDI2");
    EXPECT_TRUE(source->IsJoined());
    // A 0 x 0 picture unjoins the source without removing it, which gives one update event each
    // for the join and the unjoin.
    EXPECT_TRUE(Reply("INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION 2 1 0 0 0 0 3 0"));
    EXPECT_FALSE(source->IsJoined());
    const auto events = DrainEvents();
    EXPECT_EQ(EventsOf<CSigSrcAddedEvent>(events).size(), 1u);
    EXPECT_EQ(EventsOf<CSigSrcUpdateEvent>(events).size(), 2u);
}

TEST_F(ReplyTest, FpgaInputResolutionMakes4KQuarters)
{
    processor_->SetKind(8);
    EXPECT_TRUE(Reply("GP RSMG 1 7 1 0"));
    DrainEvents();
    // A 3840 x 2160 picture makes source 100 of type 13 plus four 1920 x 1080 quarters with ids
    // 100 to 103. The quarters are kept as ListB items rather than counted as sources.
    EXPECT_TRUE(Reply("I_F RISR 1 0 0 0 3840 2160 7 6000"));
    const auto source = processor_->GetSigSrc(100);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetType(), 13);
    EXPECT_EQ(source->GetResolution(), (Resolution{3840, 2160, 60}));
    EXPECT_EQ(processor_->records().GetSigSrcCount(), 1u);
    const auto quarters = processor_->records().GetListBItems();
    ASSERT_EQ(quarters.size(), 4u);
    for (uint32_t q = 0; q < 4; ++q) {
        EXPECT_EQ(quarters[q]->GetId(), 100 + q);
        EXPECT_EQ(quarters[q]->GetResolution(), (Resolution{1920, 1080, 60}));
    }
    const auto events = DrainEvents();
    const auto added = EventsOf<CSigSrcAddedEvent>(events);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->sourceId, 100);

    // A picture too low to halve gives quarters of no picture, held so.
    EXPECT_TRUE(Reply("I_F RISR 1 0 0 0 3840 1 7 6000"));
    // Each quarter of that picture holds 0 x 0 at the same 60 Hz.
    for (const auto& quarter : processor_->records().GetListBItems())
        EXPECT_EQ(quarter->GetResolution(), (Resolution{0, 0, 60})) << quarter->GetId();
}

TEST_F(ReplyTest, FpgaInputResolutionReadsEndCoordinates)
{
    processor_->SetKind(8);
    EXPECT_TRUE(Reply("GP RSMG 1 2 4 0"));
    // The numbers are start and end points: 1380 - 100 = 1280 and 770 - 50 = 720, and the start is
    // kept as the source's start point.
    EXPECT_TRUE(Reply("I_F RISR 1 0 100 50 1380 770 2 6000"));
    const auto source = processor_->GetSigSrc(100);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetType(), 6);
    EXPECT_EQ(source->GetResolution(), (Resolution{1280, 720, 60}));
    EXPECT_EQ((std::pair{source->GetStartPoint().x, source->GetStartPoint().y}), (std::pair{100, 50}));
    EXPECT_TRUE(source->IsJoined());

    // The same reply again keeps the source: no removal, no new one.
    DrainEvents();
    EXPECT_TRUE(Reply("I_F RISR 1 0 100 50 1380 770 2 6000"));
    EXPECT_EQ(processor_->GetSigSrc(100), source);
    EXPECT_TRUE(DrainEvents().empty());

    // A size past 32 bits, a cut reply and the poll's own echo change
    // nothing.
    for (const char* bad :
         {"I_F RISR 1 0 2147483648 0 2147483647 10 2 6000", "I_F RISR 1 0 100 50 1380", "I_F RISR 1 0"}) {
        // A start of 2147483648 passes 32 bits, and the shorter lines lack the end point or the
        // size fields.
        EXPECT_FALSE(Reply(bad)) << bad;
        EXPECT_EQ(processor_->GetSigSrc(100), source) << bad;
        EXPECT_TRUE(DrainEvents().empty()) << bad;
    }

    // No picture (an end before its start) is compared as the source holds
    // it, 0 x 0: the same reply again keeps that source too.
    EXPECT_TRUE(Reply("I_F RISR 1 0 100 50 90 40 2 6000"));
    const auto dark = processor_->GetSigSrc(100);
    DrainEvents();
    EXPECT_TRUE(Reply("I_F RISR 1 0 100 50 90 40 2 6000"));
    // The same source pointer and no events show that the second identical reply was taken as no
    // change.
    EXPECT_EQ(processor_->GetSigSrc(100), dark);
    EXPECT_TRUE(DrainEvents().empty());
}
