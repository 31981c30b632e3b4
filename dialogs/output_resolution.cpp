/*
 * Helpers for the output resolution dialog: labels for the splitter list, lookups by resolution or
 * by id, parsing of the custom size and its entry, and applying the final choice to a processor.
 * StoreOutputResolution sets the output id and resolution only on a connected processor. For
 * side-by-side models it then sets each output that exists and widens the processor's resolution
 * to cover both. It saves the file in every case and, when connected, requests the new timing,
 * resets the wall cell sizes on a real change and reopens the link.
 */
#include "dialogs/output_resolution.h"

#include <algorithm>

#include "corlane/fstr.h"
#include "dialogs/field_check.h"
#include "dialogs/link_settings.h"
#include "dialogs/resolution_list.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_jobs.h"
#include "model/processor_records.h"

namespace {

constexpr int32_t kInterlacedAbove = 1000;

} // namespace

QString SplitterResolutionLabel(const Resolution& r)
{
    // Example: rate 50000 is above 1000 and gives "1920 x 1080 i50"; a rate of exactly 1000 still
    // takes the progressive form.
    if (r.rate > kInterlacedAbove)
        return QStringLiteral("%1 x %2 i%3").arg(r.width).arg(r.height).arg(r.rate / 1000);
    return QStringLiteral("%1 x %2 p%3").arg(r.width).arg(r.height).arg(r.rate);
}

int FindResolutionIndex(const std::vector<CQelProcessor::ResolutionEntry>& list, const Resolution& resolution)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.resolution == resolution; });
    // -1 when no entry matches; otherwise the position of the first match.
    return it == list.end() ? -1 : int(it - list.begin());
}

int FindResolutionIdIndex(const std::vector<CQelProcessor::ResolutionEntry>& list, uint32_t id)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.id == id; });
    return it == list.end() ? -1 : int(it - list.begin());
}

std::optional<Size> ParseCustomResolution(const QString& width, const QString& height)
{
    const auto w = ParseIntField(width, 1, outres::kMaxCustomSize);
    const auto h = ParseIntField(height, 1, outres::kMaxCustomSize);
    // Both fields are parsed, and either one out of range or not a number gives no size.
    if (!w || !h)
        return std::nullopt;
    return Size{int32_t(*w), int32_t(*h)};
}

CQelProcessor::ResolutionEntry CustomResolutionEntry(const Size& size)
{
    CQelProcessor::ResolutionEntry entry;
    entry.id = CQelProcessor::kCustomResolutionId;
    entry.friendName = qz::vok::fstr_format("%dx%d %dHz", size.cx, size.cy, outres::kCustomRate);
    entry.resolution = Resolution{size.cx, size.cy, outres::kCustomRate};
    return entry;
}

void StoreCustomResolution(CQelProcessor& processor, const Size& size)
{
    // The earlier custom entry is removed before the new one is added under the same
    // kCustomResolutionId.
    processor.records().RemoveCustomResolution();
    processor.records().AddResolution(CustomResolutionEntry(size));
}

void StoreOutputResolution(CQelProcessor& processor, const OutputResolutionChoice& choice)
{
    const bool connected = processor.IsConnected();
    bool changed = false;
    // Only a connected device takes the id. A custom entry may have new
    // sizes under the same id: it is a change when its size is not the
    // output's, so an OK that kept it keeps the wall's cell sizes too.
    if (connected) {
        const Resolution r = processor.records().GetResolutionById(choice.id);
        // Example: the custom id is kept, but its entry now holds 1280x720 while the output is
        // 1920x1080, so this counts as a change even though the id is the same.
        changed = choice.id != processor.records().GetOutputResolutionId() ||
                  (choice.id == CQelProcessor::kCustomResolutionId && r != processor.GetOutputResolution());
        processor.records().SetOutputResolutionId(choice.id);
        // Set here first; the side-by-side branch below may overwrite it.
        processor.SetOutputResolution(r.width, r.height, r.rate);
    }
    if (ModelRowOf(processor.GetKind()).sideBySide) {
        if (const auto first = processor.GetSigOut(outres::kFirstOutputId)) {
            first->SetResolution(choice.first);
            // The first output sets the processor's resolution outright, and the second only
            // widens it per dimension: first 1920x1080, second 1280x1440 gives 1920x1440 at the
            // first output's rate.
            processor.SetOutputResolution(choice.first.width, choice.first.height, choice.first.rate);
        }
        if (const auto second = processor.GetSigOut(outres::kSecondOutputId)) {
            second->SetResolution(choice.second);
            const Resolution out = processor.GetOutputResolution();
            processor.SetOutputResolution(std::max(out.width, choice.second.width),
                                          std::max(out.height, choice.second.height), out.rate);
        }
    }
    // Saved whether or not the processor is connected; an offline processor stops here and no
    // device calls follow.
    processor.SavePro();
    if (!connected)
        return;
    processor.jobs().SetOutputTimingRequest(choice.id);
    // The wall cell sizes are reset only on a real change, but the link is reopened after every
    // store on a connected processor.
    if (changed)
        processor.ResetWallCellSizes();
    ReopenLink(processor);
}
