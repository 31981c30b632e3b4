#include "frame/plan_grid.h"

#include <algorithm>

#include "model/processor.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"

namespace {

constexpr int kCellSplit = 2;

// The sizes of a grid's rows or columns as the processor counts its wall:
// a list not yet set (none, or all naught, before the wall is set up)
// counts one screen a cell. Summing such a list would leave the plan no
// wall to draw or place a window on.
std::vector<int32_t> GridSizes(const std::vector<int32_t>& sizes, int32_t count, int32_t screen)
{
    const bool unset = std::all_of(sizes.begin(), sizes.end(), [](int32_t size) { return size == 0; });
    if (unset && count > 0 && count <= kMaxPlanGridSide)
        return std::vector<int32_t>(size_t(count), screen);
    return sizes;
}

} // namespace

void FillPlanGridFromProcessor(CQelPlan& plan, const CQelProcessor& processor)
{
    const CQelProcessor::Wall wall = processor.GetWall();
    const Resolution screen = processor.GetOutputResolution();
    plan.SetGrid(wall.rows, wall.cols);
    plan.SetCellSplit(kCellSplit, kCellSplit);
    plan.SetResolution(screen);
    plan.SetMargin(wall.margin);
    if (!CQelProcessor::HasCellSizes(processor.GetKind()))
        return;
    plan.SetType(kPlanSizedGrid);
    plan.SetRowHeights(GridSizes(wall.rowHeights, wall.rows, screen.height));
    plan.SetColumnWidths(GridSizes(wall.colWidths, wall.cols, screen.width));
    plan.BuildWatchWindows(wall.watch, CurrentPlanSelection());
}

std::string FirstFreePlanName(CQelPlanMan& plans, const std::string& prefix)
{
    for (int n = 1;; ++n) {
        std::string name = prefix + "_" + std::to_string(n);
        if (!plans.PlanNameExists(name))
            return name;
    }
}
