/*
 * Implements the processor model's own accessors and its wall geometry, and forwards the rest to
 * the parts that the constructor builds around one shared lock. Each wall getter and setter holds
 * that lock for the length of the call and hands out copies. Every SetWall call raises a revision
 * counter. Pixel size and hit testing lay the cells out from the listed row heights and column
 * widths, and use the output resolution for any cell past the lists. The link's sender starts only
 * after every part exists, and on destruction the jobs stop before the sender does.
 */
#include "model/processor.h"

#include <algorithm>

#include "model/input_osd.h"
#include "model/model_table.h"
#include "model/model_types.h"
#include "model/processor_jobs.h"
#include "model/processor_link.h"
#include "model/processor_records.h"
#include "model/processor_requests.h"
#include "model/processor_settings.h"
#include "model/processor_store.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

// The size of row or column `index`: its own when the list has one, else
// one output's, as the wall size counts a grid without sizes.
int32_t CellSize(const std::vector<int32_t>& sizes, int32_t index, int32_t unit)
{
    // The unsigned cast turns a negative index into a huge one, so such an index falls back to the
    // unit. For example, with sizes {100, 200} and unit 1920, index 1 gives 200 and index 5 gives
    // 1920.
    return static_cast<size_t>(index) < sizes.size() ? sizes[static_cast<size_t>(index)] : unit;
}

// Where row or column `index` starts: the sizes of those before it.
int64_t CellOffset(const std::vector<int32_t>& sizes, int32_t index, int32_t unit)
{
    // The listed sizes before `index` are summed, and each cell beyond the list adds one unit. For
    // example, sizes {100, 200} with unit 1920 and index 4 give 300 + 2 × 1920 = 4140.
    const size_t listed = std::min(static_cast<size_t>(index), sizes.size());
    int64_t offset = 0;
    for (size_t i = 0; i < listed; ++i)
        offset += sizes[i];
    return offset + (static_cast<int64_t>(index) - static_cast<int64_t>(listed)) * unit;
}

} // namespace

CQelProcessor::CQelProcessor()
    : lock_(std::make_shared<ProcessorLock>()), settings_(std::make_unique<ProcessorSettings>(*this, lock_)),
      records_(std::make_unique<ProcessorRecords>(*this, lock_)), inputOsd_(std::make_unique<CInputOSD>(*this)),
      store_(std::make_unique<ProcessorStore>(*this)), jobs_(std::make_unique<ProcessorJobs>(*this)),
      link_(std::make_unique<ProcessorLink>(*this))
{
    // This is built in the body because requests_ is declared before link_, so the link would not
    // yet exist in the initializer list.
    requests_ = std::make_unique<ProcessorRequests>(*this, *link_, *jobs_);
    link_->StartSender();
}

CQelProcessor::~CQelProcessor()
{
    // The job threads are joined before the sender stops, which is the reverse of the order in
    // which the constructor brought things up.
    StopJobs();
    link_->StopSender();
}

bool CQelProcessor::HasCellSizes(int32_t kind)
{
    // The model table's row for the kind decides this through its ledKind flag.
    return ModelRowOf(kind).ledKind;
}

uint32_t CQelProcessor::GetId() const
{
    Guard guard(lock_->mutex);
    return lock_->processorId;
}

void CQelProcessor::SetId(uint32_t id)
{
    Guard guard(lock_->mutex);
    lock_->processorId = id;
}

int32_t CQelProcessor::GetKind() const
{
    return settings_->GetKind();
}

void CQelProcessor::SetKind(int32_t kind)
{
    settings_->SetKind(kind);
}

std::string CQelProcessor::GetName() const
{
    return settings_->GetName();
}

void CQelProcessor::SetName(const std::string& name)
{
    settings_->SetName(name);
}

CQelProcessor::Wall CQelProcessor::GetWall() const
{
    return ReadLocked(lock_, wall_);
}

void CQelProcessor::SetWall(const Wall& wall)
{
    Guard guard(lock_->mutex);
    wall_ = wall;
    // Every assignment raises the revision, even one that leaves the wall unchanged, so a kept
    // copy is dropped whenever SetWall runs.
    ++wallRevision_;
}

uint64_t CQelProcessor::GetWallRevision() const
{
    return ReadLocked(lock_, wallRevision_);
}

Size CQelProcessor::GetWallPixelSize() const
{
    Guard guard(lock_->mutex);
    // With cell sizes, the extent is the sum of the listed sizes. An empty list, a list that sums
    // to 0, or a kind without cell sizes falls back to count × unit, so three columns at 1920 give
    // 5760.
    auto extent = [](const std::vector<int32_t>& sizes, int32_t count, int32_t unit, bool useSizes) {
        if (useSizes) {
            int64_t sum = 0;
            for (int32_t s : sizes)
                sum += s;
            if (!sizes.empty() && sum != 0)
                return static_cast<int32_t>(sum);
        }
        return static_cast<int32_t>(int64_t(count) * unit);
    };
    // The Locked forms are needed because this call already holds the shared std::mutex, and
    // locking it again through GetKind would not return.
    const bool cellSizes = HasCellSizes(settings_->KindLocked());
    const Resolution outputResolution = records_->OutputResolutionLocked();
    return Size{extent(wall_.colWidths, wall_.cols, outputResolution.width, cellSizes),
                extent(wall_.rowHeights, wall_.rows, outputResolution.height, cellSizes)};
}

int32_t CQelProcessor::GetWallCellOutput(int32_t row, int32_t col) const
{
    Guard guard(lock_->mutex);
    const auto it = wall_.cells.find({row, col});
    return it == wall_.cells.end() ? -1 : it->second;
}

bool CQelProcessor::FindWallCellOfOutput(int32_t outputId, int32_t& row, int32_t& col) const
{
    Guard guard(lock_->mutex);
    // The search runs in (row, column) order, so when an output shows in several cells, the first
    // mapped one wins.
    for (const auto& [cell, id] : wall_.cells) {
        if (id == outputId) {
            row = cell.first;
            col = cell.second;
            return true;
        }
    }
    return false;
}

bool CQelProcessor::HitTestWallOutput(int32_t x, int32_t y, uint32_t& board, uint32_t& port) const
{
    Guard guard(lock_->mutex);
    const Resolution outputResolution = records_->OutputResolutionLocked();
    // Cells are tried in (row, column) order, as a walk over the grid would
    // meet them, but only the mapped ones: a damaged file's grid may be huge.
    for (const auto& [cell, id] : wall_.cells) {
        const auto [row, col] = cell;
        // Cells outside the grid and cells mapped to output 0 take no part, since the file can
        // keep links beyond the grid.
        if (row < 0 || col < 0 || row >= wall_.rows || col >= wall_.cols || id == 0)
            continue;
        const int64_t left = CellOffset(wall_.colWidths, col, outputResolution.width);
        const int64_t top = CellOffset(wall_.rowHeights, row, outputResolution.height);
        const int64_t right = left + CellSize(wall_.colWidths, col, outputResolution.width);
        const int64_t bottom = top + CellSize(wall_.rowHeights, row, outputResolution.height);
        if (x >= left && x < right && y >= top && y < bottom) {
            const uint32_t output = static_cast<uint32_t>(id);
            // Output ids hold the board in the hundreds and the port in the units, so 1203 gives
            // board 12 and port 3.
            board = output / 100 % 100;
            port = output % 100;
            // The method returns at the first cell in map order that contains the point.
            return false;
        }
    }
    return true;
}

void CQelProcessor::ResetWallCellSizes()
{
    // GetWall, GetOutputResolution and SetWall each take the lock on their own, so the lock is not
    // held between reading and writing.
    Wall wall = GetWall();
    const Resolution output = GetOutputResolution();
    // A negative row or column count gives an empty list.
    wall.colWidths.assign(static_cast<size_t>(std::max(wall.cols, 0)), output.width);
    wall.rowHeights.assign(static_cast<size_t>(std::max(wall.rows, 0)), output.height);
    SetWall(wall);
}
