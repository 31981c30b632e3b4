/*
 * Gathers what the 8x8 family's sender works on: plan windows whose source sits on a collected
 * board, and the processor's outputs sorted into grid monitors, watch monitors and idle outputs.
 * AddMonitors collects watch monitors, then grid monitors, then calls BuildMonitors. BuildMonitors
 * merges the first two into one list and marks every other processor output idle. A process-wide
 * CResourceAllocer map is made on first use and emptied whenever a sender is destroyed. Output ids
 * carry board and port as decimal digit pairs, which BoardOf and PortOf read back.
 */
#include "builder/pro8x8_sender.h"

#include <algorithm>
#include <set>
#include <utility>

#include "builder/builder_rects.h"
#include "model/processor.h"
#include "model/sig_out.h"
#include "model/sig_src.h"
#include "plan/plan.h"

namespace PS_NS {

using _8PART_NS::ClampToInt;
using _8PART_NS::tagWindowRecord;

CPro8x8Sender::CResourceAllocer* CPro8x8Sender::CResourceAllocer::instance_ = nullptr;

CPro8x8Sender::CResourceAllocer& CPro8x8Sender::CResourceAllocer::Instance()
{
    // The map is made on first call. After Destroy, the next call makes a fresh one.
    if (!instance_)
        instance_ = new CResourceAllocer();
    return *instance_;
}

void CPro8x8Sender::CResourceAllocer::Destroy()
{
    delete instance_;
    instance_ = nullptr;
}

CPro8x8Sender::CPro8x8Sender(CQelPlan* plan) : CPro16x16Builder(plan) {}

CPro8x8Sender::~CPro8x8Sender()
{
    // Only the shared map's entries go; the instance itself stays for the next sender.
    CResourceAllocer::Instance().Map().clear();
}

bool CPro8x8Sender::IsWindowRealized(int32_t) const
{
    // Every window id reports as realized here.
    return true;
}

std::string CPro8x8Sender::GetName() const
{
    return "Pro8x8Sender";
}

void CPro8x8Sender::CollectBoards()
{
    // The root's collection places outputs on the plan's wall.
    if (processor_ && plan_)
        CPro16x16Builder::CollectBoards();
}

std::vector<int32_t> CPro8x8Sender::VisibleWindows() const
{
    std::vector<int32_t> ids;
    if (plan_)
        plan_->GetVisibleWindows(ids);
    return ids;
}

void CPro8x8Sender::CollectPlanWindows(const std::vector<int32_t>& visible)
{
    // The processor is needed to look up each window's source.
    if (!plan_ || !processor_)
        return;
    const auto placement = SelectedWallPlacement();
    for (int32_t id : visible) {
        const auto window = plan_->GetWindowById(id);
        // A negative sigsrc means the window shows no source.
        if (!window || window->sigsrc < 0)
            continue;
        auto source = processor_->GetSigSrc(uint32_t(window->sigsrc));
        if (!source || !source->GetBoard())
            continue;
        // The source's board must already be collected, so CollectBoards has to run before this.
        if (!FindBoard(int32_t(source->GetBoardId())))
            continue;
        auto record = std::make_shared<tagWindowRecord>();
        record->window = window;
        record->source = source;
        record->rect = plan_->GetWindowRect(window);
        record->planValue = plan_->CheckWindowSource(window);
        // All windows take their outputs from the same wall placement, fetched once before the
        // loop.
        record->outputs = plan_->GetWindowOutputs(window, placement);
        records_.push_back(record);
    }
}

void CPro8x8Sender::CollectWindows()
{
    // The 8x8 form keeps its windows in a set and not in the window list.
    std::vector<_8PART_NS::WindowRecordPtr> collected;
    // records_ is emptied for the pass, its new records are copied into windowSet_, and the swap
    // back restores records_ to what it held before. The new records end up only in the set.
    collected.swap(records_);
    CollectPlanWindows(VisibleWindows());
    for (const auto& record : records_)
        windowSet_.insert(record);
    records_.swap(collected);
}

void CPro8x8Sender::AddWatchMonitors()
{
    if (!plan_)
        return;
    const auto resolution = plan_->GetResolution();
    for (const auto& watch : plan_->GetWatchWindows()) {
        if (!watch)
            continue;
        auto monitor = std::make_shared<tagMonitor>();
        // For example, sigout 10203 gives board (10203 / 100) % 100 = 2 and port 3, and
        // WatchKey(2, 3) = 10203.
        monitor->board = BoardOf(watch->sigout);
        monitor->port = PortOf(watch->sigout);
        monitor->cellWidth = monitor->width = resolution.width;
        monitor->cellHeight = monitor->height = resolution.height;
        // A watch monitor covers the whole resolution and sits at wall row 0, column 0.
        monitor->row = monitor->col = 0;
        // The first watch window of an output stays.
        watchMonitors_.emplace(WatchKey(monitor->board, monitor->port), monitor);
    }
}

void CPro8x8Sender::AddGridMonitors()
{
    if (!plan_ || !processor_)
        return;
    const auto resolution = plan_->GetResolution();
    const auto widths = plan_->GetColumnWidths();
    const auto heights = plan_->GetRowHeights();
    // Only sized-grid plans carry their own lists; a row or column without
    // an entry is as large as a cell of a uniform plan.
    const auto sizeAt = [](const std::vector<int32_t>& sizes, int32_t i, int32_t fallback) {
        // Example: with widths {1920, 3840} and a 1920-wide resolution, column 2 falls back to
        // 1920, so it starts at x = 5760.
        return size_t(i) < sizes.size() ? sizes[size_t(i)] : fallback;
    };
    const auto wall = processor_->GetWall();
    // A damaged plan file may claim any count; no wall is that large.
    const int32_t rows = std::min(plan_->GetRows(), kMaxPlanGridSide);
    const int32_t cols = std::min(plan_->GetCols(), kMaxPlanGridSide);
    // Positions add up in 64 bits and are clamped when stored, so a tall wall cannot overflow int.
    int64_t y = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t height = sizeAt(heights, r, resolution.height);
        int64_t x = 0;
        for (int32_t c = 0; c < cols; ++c) {
            const int32_t width = sizeAt(widths, c, resolution.width);
            const auto cell = wall.cells.find({r, c});
            // 0 and -1 both mean the cell shows no output.
            if (cell != wall.cells.end() && cell->second != 0 && cell->second != -1) {
                auto monitor = std::make_shared<tagMonitor>();
                monitor->board = BoardOf(cell->second);
                monitor->port = PortOf(cell->second);
                monitor->cellWidth = resolution.width;
                monitor->cellHeight = resolution.height;
                monitor->x = ClampToInt(x);
                monitor->y = ClampToInt(y);
                monitor->width = width;
                monitor->height = height;
                monitor->row = r;
                monitor->col = c;
                gridMonitors_.push_back(monitor);
            }
            // x advances even past cells with no output, so later monitors keep their wall
            // position.
            x += width;
        }
        y += height;
    }
}

void CPro8x8Sender::AddMonitors()
{
    AddWatchMonitors();
    AddGridMonitors();
    BuildMonitors();
}

void CPro8x8Sender::BuildMonitors()
{
    // assign drops any earlier list. Grid monitors come first, then watch monitors in key order.
    monitors_.assign(gridMonitors_.begin(), gridMonitors_.end());
    for (const auto& [key, monitor] : watchMonitors_)
        monitors_.push_back(monitor);
    // Without a processor, no output is marked idle.
    if (!processor_)
        return;
    // A large wall has thousands of outputs: each is looked up, not
    // searched for among the monitors.
    std::set<std::pair<int32_t, int32_t>> onWall;
    for (const auto& m : monitors_)
        onWall.emplace(m->board, m->port);
    for (const auto& output : processor_->GetSigOuts()) {
        if (!output)
            continue;
        const int32_t id = int32_t(output->GetId());
        const int32_t board = BoardOf(id);
        const int32_t port = PortOf(id);
        // Outputs already on the wall or watched are skipped. An idle monitor gets only board and
        // port, with row and col left at -1.
        if (onWall.count({board, port}) != 0)
            continue;
        auto monitor = std::make_shared<tagMonitor>();
        monitor->board = board;
        monitor->port = port;
        idleOutputs_.push_back(monitor);
    }
}

} // namespace PS_NS
