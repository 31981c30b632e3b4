/*
 * Sets up the 8-part sender and gathers the windows it works on. Construction resets the
 * process-wide resource table and the G system manager under this sender's mode. CollectBoards
 * adds a part count on top of the base collection. CollectWindows reads the visible windows once
 * and hands them to both the plan-window and OSD-window passes. CollectWatchCells turns each
 * filled cell of every watch window into a window record pinned to that watch window's output.
 */
#include "builder/pro8part_sender.h"

#include <algorithm>

#include "builder/gsys_manager.h"
#include "builder/resource_allocer.h"
#include "builder/source_signal.h"
#include "model/processor.h"
#include "model/sig_src.h"
#include "plan/plan.h"

namespace _8PART_NS {

CPro8PartSender::CPro8PartSender(CQelPlan* plan, int32_t mode) : CPro8x8Sender(plan), mode_(mode)
{
    // Runs in every constructor, including the plan-less one, which delegates here.
    ResetResources();
}

CPro8PartSender::CPro8PartSender(int32_t mode) : CPro8PartSender(nullptr, mode) {}

CPro8PartSender::~CPro8PartSender() = default;

void CPro8PartSender::ResetResources()
{
    auto& resources = C8PartResourceAllocer::Instance();
    resources.ClearTable();
    resources.Init();
    auto& gsystems = C8PartGSysManager::Instance();
    // The mode is set before Clear and Build, so both run under this sender's mode.
    gsystems.SetMode(mode_);
    gsystems.Clear();
    gsystems.Build();
}

void CPro8PartSender::CollectBoards()
{
    CPro8x8Sender::CollectBoards();
    // Without a processor, the row lookup uses kind 0.
    const int32_t kind = processor_ ? processor_->GetKind() : 0;
    // Every model gets 4 cells per part; only the part count comes from the model's row.
    cellsPerPart_ = 4;
    // A model without parts of its own counts as one part.
    partCount_ = std::max(ModelRowOf(kind).partBoards.Count(), 1);
}

OutputPath CPro8PartSender::Path() const
{
    return processor_ ? ModelRowOf(processor_->GetKind()).outputPath : OutputPath::kNone;
}

void CPro8PartSender::CollectWindows()
{
    // Found once for both kinds: the wall view asks on every mouse move.
    const std::vector<int32_t> visible = VisibleWindows();
    CollectPlanWindows(visible);
    CollectOsdWindows(visible);
}

void CPro8PartSender::CollectOsdWindows(const std::vector<int32_t>& visible)
{
    if (!plan_)
        return;
    for (int32_t id : visible) {
        const auto window = plan_->GetWindowById(id);
        // Only windows showing the logo source count as OSD. Unlike plan windows, they need no
        // processor or collected board, and they record no outputs.
        if (!window || window->sigsrc != kLogoSigSrc)
            continue;
        auto record = std::make_shared<tagWindowRecord>();
        record->window = window;
        record->rect = plan_->GetWindowRect(window);
        record->planValue = plan_->CheckWindowSource(window);
        records_.push_back(record);
    }
}

void CPro8PartSender::CollectWatchCells()
{
    if (!plan_)
        return;
    const auto resolution = plan_->GetResolution();
    for (const auto& watch : plan_->GetWatchWindows()) {
        // A split below one cell a side has no cells to size.
        if (!watch || watch->row < 1 || watch->col < 1)
            continue;
        // Integer division: a 3840 x 2160 resolution split 2 x 2 gives 1920 x 1080 cells. Leftover
        // pixels at the right and bottom fall in no cell.
        const int32_t cellHeight = resolution.height / watch->row;
        const int32_t cellWidth = resolution.width / watch->col;
        int32_t serial = 1;
        // Cells past the list are empty, so the list bounds the walk.
        const int64_t cellCount = std::min<int64_t>(int64_t(watch->row) * watch->col, int64_t(watch->cells.size()));
        for (int64_t n = 0; n < cellCount; ++n) {
            const int32_t sourceId = IntListAt(*watch, int32_t(n));
            // -1 marks an empty cell. serial advances only for filled cells, so their layers run
            // 1, 2, 3 and so on.
            if (sourceId == -1)
                continue;
            // Cells run row by row: with col 3, n = 4 gives r = 1, c = 1.
            const int32_t r = int32_t(n / watch->col);
            const int32_t c = int32_t(n % watch->col);

            auto window = std::make_shared<CQelWindow>();
            window->sigsrc = sourceId;
            window->layer = serial++;
            // For a source the processor does not know, the source rectangle is the cell capped at
            // one 1920 x 2160 piece.
            int32_t w = std::min(cellWidth, 1920);
            int32_t h = std::min(cellHeight, 2160);
            if (const auto known = processor_ ? processor_->GetSigSrc(uint32_t(sourceId)) : nullptr) {
                const auto size = SignalSizeOf(known->GetResolution());
                // A known source keeps its own size, at least 2 and at most the cell on each side.
                w = std::min(std::max(size.width, 2), cellWidth);
                h = std::min(std::max(size.height, 2), cellHeight);
            }
            window->rcsigsrc = {0, 0, w, h};
            window->scaled = false;

            auto record = std::make_shared<tagWindowRecord>();
            record->window = window;
            record->source = std::make_shared<CQelSigSrc>(uint32_t(sourceId));
            // The products are taken in 64 bits and clamped. With c = 1 and cellWidth 1920, the
            // cell spans x 1920 to 3840.
            record->rect = {ClampToInt(int64_t(c) * cellWidth), ClampToInt(int64_t(r) * cellHeight),
                            ClampToInt(int64_t(c + 1) * cellWidth), ClampToInt(int64_t(r + 1) * cellHeight)};
            // The cell is pinned to the watch window's output, with board and port decoded from
            // sigout.
            record->fixedOutput = 1;
            record->fixedBoard = BoardOf(watch->sigout);
            record->fixedPort = PortOf(watch->sigout);
            watchCells_.push_back(record);
        }
    }
}

} // namespace _8PART_NS
