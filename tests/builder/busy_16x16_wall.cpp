/*
 * Builds the benchmark wall for processor 1: 8 input boards of four 1280 x 720 sources, then 256
 * outputs on 64 boards of four, placed row by row on the 16 x 16 wall, and plans whose windows
 * start half a cell into the grid and so cover parts of 2 x 2 cells.
 */
#include "tests/builder/busy_16x16_wall.h"

#include "context/context.h"
#include "model/board.h"
#include "model/processor.h"
#include "model/processor_records.h"
#include "model/sig_out.h"
#include "model/sig_src.h"
#include "plan/plan.h"
#include "plan/plan_context.h"

std::shared_ptr<CQelProcessor> MakeBusy16x16Processor()
{
    auto processor = std::make_shared<CQelProcessor>();
    processor->SetId(1);
    BuildBusy16x16(*processor);
    return processor;
}

void BuildBusy16x16(CQelProcessor& processor)
{
    processor.SetKind(3);
    processor.SetOutputResolution(1920, 1080, 60);
    auto addBoard = [&](uint32_t id, int32_t type) {
        CQelBoard::Values v;
        v.id = id;
        v.type = type;
        v.scaler = 4;
        processor.records().AddBoard(std::make_shared<CQelBoard>(v));
    };
    for (uint32_t b = 1; b <= 8; ++b) {
        addBoard(b, 1);
        for (uint32_t port = 0; port < 4; ++port) {
            CQelSigSrc::Values v;
            // Source ids are board * 100 + port: board 3, port 2 gives 302.
            v.id = b * 100 + port;
            v.type = 1;
            v.resolution = {1280, 720, 60};
            auto source = std::make_shared<CQelSigSrc>(v);
            source->SetBoard(processor.GetBoard(b));
            processor.AddSigSrc(source, false, false);
        }
    }
    // A copy: the rows, columns and cells take effect only through SetWall at the end.
    auto wall = processor.GetWall();
    wall.rows = kBusyWallSide;
    wall.cols = kBusyWallSide;
    for (uint32_t i = 0; i < kBusyWallSide * kBusyWallSide; ++i) {
        // Four outputs share a board, added at its first output: cell 5 gives board 11 and output
        // 1101; cell 255 gives board 73.
        const uint32_t board = 10 + i / 4;
        if (i % 4 == 0)
            addBoard(board, 21);
        CQelSigOut::Values v;
        v.id = board * 100 + i % 4;
        auto output = std::make_shared<CQelSigOut>(v);
        output->SetBoard(processor.GetBoard(board));
        processor.AddSigOut(output);
        wall.cells[{int32_t(i / kBusyWallSide), int32_t(i % kBusyWallSide)}] = int32_t(v.id);
    }
    processor.SetWall(wall);
}

std::shared_ptr<CQelPlan> MakeBusy16x16Plan(int32_t windows)
{
    auto plan = std::make_shared<CQelPlan>();
    plan->SetGrid(kBusyWallSide, kBusyWallSide);
    plan->SetResolution({1920, 1080, 60});
    for (int32_t k = 0; k < windows; ++k) {
        // Rows and columns cycle over 0 to 14 so the window stays inside the grid: k = 20 gives
        // row 1, column 4, left 4 * 1920 + 960 + 20 = 8660.
        const int32_t row = k / kBusyWallSide % (kBusyWallSide - 1);
        const int32_t col = k % kBusyWallSide % (kBusyWallSide - 1);
        // The shift keeps every window partly uncovered.
        const int32_t left = col * 1920 + 960 + k % 64;
        const int32_t top = row * 1080 + 540 + k % 64;
        auto w = std::make_shared<CQelWindow>();
        w->processor = 1;
        // Picks a source made above: k = 20 gives board 5, port 2, source 502.
        w->sigsrc = (k % 8 + 1) * 100 + k / 8 % 4;
        w->rect = {left, top, left + 1920, top + 1080};
        plan->AddWindow(w, CurrentPlanSelection());
    }
    return plan;
}
