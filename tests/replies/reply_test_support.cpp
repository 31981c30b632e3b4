/*
 * Sets up the fixture for the reply tests. SetUp makes a fresh processor 1 on kChannel, registers
 * it with the context's manager and drains the event queue. TearDown releases the processor,
 * destroys the context and drains again. Reply feeds one line the way the receive buffer hands it
 * on.
 */
#include "tests/replies/reply_test_support.h"

#include <chrono>
#include <filesystem>

#include "comm/reply_line.h"
#include "context/context.h"
#include "corlane/app_path.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_settings.h"
#include "replies/reply_dispatcher.h"
#include "tests/support/queued_events.h"
#include "tests/support/test_files.h"

void ReplyTest::SetUp()
{
    std::filesystem::create_directories(qz::vok::path::GetHardwarePath());
    // Removing the processor file starts each test from an empty model rather than one left by an
    // earlier test.
    std::filesystem::remove(CQelProcessor::ProFilePath());
    processor_ = std::make_shared<CQelProcessor>();
    processor_->SetId(1);
    processor_->settings().SetChannelId(kChannel);
    // The replies are fed from another thread: on a busy machine it may
    // be late by more than the device's 100 ms.
    processor_->link().SetReplyTimeout(kTestReplyWait);
    ASSERT_TRUE(CQelContext::GetProMan()->AddProcessor(processor_));
    // Drains the events posted by registration, so tests see only what their own replies post.
    DrainEvents();
}

void ReplyTest::TearDown()
{
    processor_.reset();
    CQelContext::Destroy();
    DrainEvents();
}

bool ReplyTest::Reply(const std::string& text, uint32_t channel)
{
    // CR LF is appended and the line normalized here, so callers pass bare text.
    return ParseDeviceReply(channel, NormalizedReplyLine(text + "\r\n"));
}

void ReplyTest::LogEverything()
{
    std::filesystem::create_directories(qz::vok::path::GetSysPath());
    // LOGLEVEL 5 makes every message reach the logs that tests read.
    ASSERT_TRUE(tavrix::test::ReplaceText(qz::vok::path::GetSysPath() + "/TOLM.INI", "[LOG]\nLOGLEVEL=5\n"));
}
