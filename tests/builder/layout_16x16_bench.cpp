// Times Build of a busy 16x16 wall of 16 x 16 outputs (64 output boards of
// 4) fed by 32 sources on 8 input boards, with 16 to 256 windows, each over
// 2 x 2 cells, against the pacing time of the lines its Send queues; then
// the cost of one line of a Send's log. Build runs on the UI thread, so it
// must stay well inside one frame. Run it in an empty folder.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "context/context.h"
#include "builder/pro16x16_builder.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "plan/plan.h"
#include "tests/builder/busy_16x16_wall.h"

namespace {

constexpr int kRuns = 21;
constexpr double kPaceMs = 25; // the TCP pause of each paced line

template <class F>
double MedianMs(int runs, F&& run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    auto processor = MakeBusy16x16Processor();
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, -1);
    // Nothing goes out: Send's lines are only counted.
    processor->link().StopSender();
    std::atomic<int> lines{0};
    processor->link().SetPushObserver([&](std::string_view, int32_t) { ++lines; });

    double first = 0;
    for (int32_t windows : {16, 32, 64, 128, 256}) {
        auto plan = MakeBusy16x16Plan(windows);
        const double ms = MedianMs(kRuns, [&] {
            CPro16x16Builder builder(plan.get());
            builder.Build();
        });
        lines = 0;
        CPro16x16Builder builder(plan.get());
        builder.Build();
        builder.Send();
        const double pacing = lines * kPaceMs;
        if (windows == 16)
            first = ms;
        std::printf("16x16 Build of %3d windows: median %7.3f ms; Send queues %5d lines, %.0f ms of pacing; "
                    "Build is %.4f %% of it; exponent from 16 windows %.2f\n",
                    windows, ms, lines.load(), pacing, 100 * ms / pacing,
                    windows == 16 ? 0.0 : std::log(ms / first) / std::log(windows / 16.0));
    }

    constexpr int kLines = 10000;
    auto plan = MakeBusy16x16Plan(1);
    CPro16x16Builder builder(plan.get());
    const std::string line = "OUTPUT_FPGA AW 0 1 0 0 1920 1080 0 0 1920 1080\r\n";
    const double ms = MedianMs(5, [&] {
        for (int i = 0; i < kLines; ++i)
            builder.WriteLog(line);
    });
    std::printf("Send's log: median %.2f us a line over %d lines\n", 1000 * ms / kLines, kLines);
    processor->link().SetPushObserver(nullptr);
    processor.reset();
    CQelContext::Destroy();
    return 0;
}
