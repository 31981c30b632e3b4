/*
 * Builds a small test processor and plans for sender tests. Boards are added first, because
 * sources and outputs find their board by id / 100. SelectTestProcessor registers the processor as
 * id 1, which is the processor that AddTestWindow's windows name. Plans get a 1920 x 1080
 * resolution at 60 and a grid of the requested size.
 */
#include "tests/builder/sender_test_support.h"

#include "context/context.h"
#include "model/board.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_records.h"
#include "model/sig_out.h"
#include "model/sig_src.h"
#include "plan/plan.h"

void AddTestSource(CQelProcessor& p, uint32_t id, int32_t width, int32_t height)
{
    // Source 100 lands on board 1 (100 / 100), so that board should already exist.
    CQelSigSrc::Values values;
    values.id = id;
    values.resolution = {width, height, 60};
    auto source = std::make_shared<CQelSigSrc>(values);
    source->SetBoard(p.GetBoard(id / 100));
    p.AddSigSrc(source, false, false);
}

void MarkSourcesRead(CQelProcessor& p)
{
    // Stamps every source with the link's current session.
    for (const auto& source : p.GetSigSrcs())
        source->SetReadSession(p.link().Session());
}

void AddTestBoards(CQelProcessor& p, std::initializer_list<std::pair<uint32_t, int32_t>> boards)
{
    for (auto [id, type] : boards) {
        auto board = std::make_shared<CQelBoard>(id);
        board->SetType(type);
        p.records().AddBoard(board);
    }
}

void SetTestOutputs(CQelProcessor& p, std::vector<uint32_t> ids, const CQelProcessor::WallMap& cells)
{
    for (uint32_t id : ids) {
        // Output 10900 goes to board 109, so this needs AddTestBoards to have run first.
        auto output = std::make_shared<CQelSigOut>(id);
        output->SetBoard(p.GetBoard(id / 100));
        p.AddSigOut(output);
    }
    // The wall is copied, its cells are replaced wholesale, and then it is stored back, so earlier
    // cells do not survive.
    auto wall = p.GetWall();
    wall.cells = cells;
    p.SetWall(wall);
}

void BuildFixtureS(CQelProcessor& p)
{
    p.SetKind(8);
    // These boards must come before the source and outputs below so that their GetBoard lookups
    // find them.
    AddTestBoards(p, {{1, 1}, {109, 12}});
    AddTestSource(p, 100, 1920, 1080);
    SetTestOutputs(p, {10900, 10901}, {{{0, 0}, 10900}, {{0, 1}, 10901}});
}

void SelectTestProcessor(const std::shared_ptr<CQelProcessor>& p)
{
    p->SetId(1);
    CQelContext::GetProMan()->AddProcessor(p);
    CQelContext::SetSelSigSrc(1, -1);
}

std::unique_ptr<CQelPlan> MakeTestPlan(int32_t rows, int32_t cols)
{
    return MakeTestPlan(rows, cols, kPlanSizedGrid);
}

std::unique_ptr<CQelPlan> MakeTestPlan(int32_t rows, int32_t cols, int32_t type)
{
    auto plan = std::make_unique<CQelPlan>();
    plan->SetType(type);
    plan->SetGrid(rows, cols);
    plan->SetResolution({1920, 1080, 60});
    // Only sized grids get per-cell sizes; for example, 2 x 2 gives row heights {1080, 1080} and
    // column widths {1920, 1920}.
    if (type == kPlanSizedGrid) {
        plan->SetRowHeights(std::vector<int32_t>(size_t(rows), 1080));
        plan->SetColumnWidths(std::vector<int32_t>(size_t(cols), 1920));
    }
    return plan;
}

std::shared_ptr<CQelWindow> AddTestWindow(CQelPlan& plan, int32_t source, const Rect& rect)
{
    auto window = std::make_shared<CQelWindow>();
    // This matches the id that SelectTestProcessor gives its processor.
    window->processor = 1;
    window->sigsrc = source;
    window->rect = rect;
    plan.AddWindow(window, CurrentPlanSelection());
    return window;
}
