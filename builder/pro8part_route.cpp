// Output distribution of a placed 8-part window: the window is cut into
// pieces per output and tiles of at most 1920 x 2160, each output board it
// reaches gets one backplane port, and the pieces become output window
// lines, fed directly or through output scalers.
#include "builder/pro8part_sender.h"

#include <algorithm>

#include "builder/source_signal.h"
#include "model/processor.h"
#include "model/sig_src.h"
#include "plan/window.h"

namespace _8PART_NS {

namespace {

DestRect2Ptr MakePiece(int32_t board, int32_t port, const ::Rect& wall, int32_t dx, int32_t dy, int32_t layer,
                       const ::Rect& shown)
{
    auto piece = std::make_shared<tagFPGAWindowDestRect2>();
    piece->board = board;
    piece->port = port;
    piece->wall = wall;
    // The local rectangle is the wall piece moved by the output's origin, worked in 64 bits and
    // clamped. For example, wall {1920,0,3840,1080} on an output at (1920,0) gives local
    // {0,0,1920,1080}. The scale records where the piece lies within the whole shown area.
    piece->local = {ClampToInt(int64_t(wall.left) - dx), ClampToInt(int64_t(wall.top) - dy),
                    ClampToInt(int64_t(wall.right) - dx), ClampToInt(int64_t(wall.bottom) - dy)};
    piece->layer = layer;
    MapCropTo4096(piece->scale, wall, shown);
    return piece;
}

int64_t TilesAcross(const ::Rect& r)
{
    // Rounds up, so a width of 2*kTileWidth+1 takes three tiles. A zero or negative width takes
    // none, which also makes TileCount zero.
    return RectWidth(r) > 0 ? (RectWidth(r) + kTileWidth - 1) / kTileWidth : 0;
}

int64_t TilesDown(const ::Rect& r)
{
    return RectHeight(r) > 0 ? (RectHeight(r) + kTileHeight - 1) / kTileHeight : 0;
}

::Rect Union(const ::Rect& a, const ::Rect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

} // namespace

// Tiles run band by band from the top and left to right within a band. The last column and row are
// trimmed to the bounds. An empty or inverted rectangle gives no tiles. The counters are 64-bit so
// stepping past a right or bottom edge near INT32_MAX cannot overflow.
std::vector<::Rect> CPro8PartSender::TileRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<::Rect> tiles;
    for (int64_t t = top; t < bottom; t += kTileHeight) {
        const int64_t b = std::min<int64_t>(t + kTileHeight, bottom);
        for (int64_t l = left; l < right; l += kTileWidth) {
            const int64_t r = std::min<int64_t>(l + kTileWidth, right);
            tiles.push_back({int32_t(l), int32_t(t), int32_t(r), int32_t(b)});
        }
    }
    return tiles;
}

int64_t CPro8PartSender::TileCount(const ::Rect& r)
{
    // Counts the tiles without building them, so callers can refuse a huge window before TileRect
    // would make millions of rectangles.
    return TilesAcross(r) * TilesDown(r);
}

bool CPro8PartSender::TilesFitOneOutput(const ::Rect& r)
{
    // A rectangle fits when its columns fit one band and its bands stay within kMaxBands.
    return TilesAcross(r) <= kMaxCoveredPerBand && TilesDown(r) <= kMaxBands;
}

OBIPPtr CPro8PartSender::FindOBIP(const tagFPGAWindow& r, int32_t outputBoard)
{
    // A window holds at most one backplane feed per output board, keyed by that board. It is null
    // until RouteToOutputs reserves one.
    const auto found = r.obips.find(outputBoard);
    return found == r.obips.end() ? OBIPPtr{} : found->second;
}

const RectIndex& CPro8PartSender::GridMonitorIndex() const
{
    // Grid monitors are only ever added, and never move.
    if (gridMonitorIndex_.Size() != gridMonitors_.size()) {
        std::vector<::Rect> rects;
        rects.reserve(gridMonitors_.size());
        for (const auto& monitor : gridMonitors_)
            rects.push_back(EvenRectFromXYWH(monitor->x, monitor->y, monitor->width, monitor->height));
        gridMonitorIndex_ = RectIndex(std::move(rects));
    }
    return gridMonitorIndex_;
}

CPro8PartSender::OutputCut CPro8PartSender::Cut(const tagWindowRecord& w, bool tiled) const
{
    OutputCut cut;
    if (!w.window)
        return cut;
    const ::Rect shown = PieceSourceRectEven(GeometryOf(w));
    // Watch monitors sit at (0, 0) of the wall but show watch cells only.
    const RectIndex& outputs = GridMonitorIndex();
    std::vector<size_t> met;
    // The index gives candidates only; the exact overlap is worked out below.
    outputs.Meeting(shown, met);
    for (size_t i : met) {
        const auto& monitor = gridMonitors_[i];
        ::Rect overlap;
        if (!IntersectRects(shown, outputs.At(i), &overlap))
            continue;
        // A real output takes a few tiles; one a file makes 65535 pixels a
        // side would take a thousand, none of which it could show. The
        // other outputs show their parts all the same.
        if (tiled && !TilesFitOneOutput(overlap)) {
            cut.unshown.push_back(overlap);
            continue;
        }
        // Untiled, each output the window meets gives exactly one piece, its whole overlap.
        const auto tiles =
            tiled ? TileRect(overlap.left, overlap.top, overlap.right, overlap.bottom) : std::vector<::Rect>{overlap};
        for (const auto& tile : tiles)
            cut.pieces.push_back(
                MakePiece(monitor->board, monitor->port, tile, monitor->x, monitor->y, w.window->layer, shown));
    }
    return cut;
}

CPro8PartSender::OutputCut CPro8PartSender::CutByOutputs(const tagWindowRecord& w) const
{
    return Cut(w, true);
}

CPro8PartSender::OutputCut CPro8PartSender::CutByOutputsWhole(const tagWindowRecord& w) const
{
    return Cut(w, false);
}

// A fixed output takes the whole shown area on one board and port, with the local origin at (0,0).
// It is all or nothing: an area with too many tiles is reported unshown and yields no pieces.
CPro8PartSender::OutputCut CPro8PartSender::CutFixedOutput(const tagWindowRecord& w) const
{
    OutputCut cut;
    if (!w.window)
        return cut;
    const ::Rect shown = PieceSourceRectEven(GeometryOf(w));
    if (!TilesFitOneOutput(shown)) {
        cut.unshown.push_back(shown);
        return cut;
    }
    for (const auto& tile : TileRect(shown.left, shown.top, shown.right, shown.bottom))
        cut.pieces.push_back(MakePiece(w.fixedBoard, w.fixedPort, tile, 0, 0, w.window->layer, shown));
    return cut;
}

int CPro8PartSender::RouteToOutputs(int outScale, const FpgaWindowPtr& r, const WindowRecordPtr& record)
{
    const tagWindowRecord& w = *record;
    // First every output board the pieces reach gets one backplane port. Only then are that
    // board's pieces turned into lines.
    const OutputCut cut = w.fixedOutput == 0 ? CutByOutputs(w) : CutFixedOutput(w);
    const auto& pieces = cut.pieces;
    auto& resources = C8PartResourceAllocer::Instance();
    const bool direct = Path() == OutputPath::kDirect;
    std::vector<FailRectPtr> heldBack;
    for (const auto& piece : pieces) {
        if (FindOBIP(*r, piece->board))
            continue;
        Reservation* port = nullptr;
        // Only a window holding a frame buffer area can take over a port that another window
        // reading the same area already holds.
        if (r->gArea)
            port = fpgaWindows_.FindPortTakeover(r->gArea->board, r->gArea->index, piece->board);
        if (port)
            ++port->useCount;
        else if (direct)
            port = resources.ReserveFor(uint32_t(r->board), uint32_t(r->gArea ? r->gArea->index : -1),
                                        uint32_t(piece->board));
        else
            port = resources.Reserve(piece->board, C8PartResourceAllocer::kKindPort);
        if (!port) {
            // A later piece for the same board tries again.
            auto failure = std::make_shared<tagFPGAWindowFailRect>();
            failure->rect = piece->wall;
            failure->code = 3;
            heldBack.push_back(std::move(failure));
            continue;
        }
        auto x = std::make_shared<tagOBIPInformation>();
        x->board = piece->board;
        x->port = port;
        x->inputArea = InputArea(*r);
        r->obips.emplace(piece->board, std::move(x));
    }
    // When no board got a port, the held-back failures are dropped. The caller records one failure
    // for the whole window instead.
    if (r->obips.empty())
        return 1;
    // Ports missing for some boards are reported only when the window is shown on at least one
    // board.
    placements_.insert(placements_.end(), heldBack.begin(), heldBack.end());
    for (const auto& rect : cut.unshown)
        AddFailure(rect, 0);
    for (const auto& [board, x] : r->obips) {
        std::vector<DestRect2Ptr> onBoard;
        for (const auto& piece : pieces)
            if (piece->board == board)
                onBoard.push_back(piece);
        BuildOutputWindows(outScale, x, onBoard, r, record);
    }
    return 0;
}

void CPro8PartSender::BuildOutputWindows(int outScale, const OBIPPtr& x, const std::vector<DestRect2Ptr>& pieces,
                                         const FpgaWindowPtr& r, const WindowRecordPtr& record)
{
    // With no output scaling, each piece becomes a direct line fed from the board's backplane
    // port.
    if (outScale == 0) {
        for (const auto& piece : pieces) {
            auto line = MakeDestLine(*piece, tagFPGAWindowDestRect::kDirect);
            line->obip = x;
            line->scale = piece->scale;
            r->outWindows.push_back(std::move(line));
        }
        return;
    }

    const tagWindowRecord& w = *record;
    const ::Rect shown = PieceSourceRectEven(GeometryOf(w));
    const ::Rect inputArea = InputArea(*r);
    auto& resources = C8PartResourceAllocer::Instance();
    // Every piece starts ungrouped so the pass below can mark those a scaler has taken.
    for (const auto& piece : pieces)
        piece->grouped = 0;
    // Grouping is greedy in piece order. Each ungrouped piece starts a box, and a scaler either is
    // shared or takes that box grown by later neighbours.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i]->grouped)
            continue;
        std::vector<DestRect2Ptr> group{pieces[i]};
        ::Rect box = pieces[i]->wall;

        auto use = std::make_shared<tagOBScalerInformation>();
        use->board = x->board;
        use->feed = x;
        // The scale is set before the search because FindEqualScalerUse compares it. It is set
        // again after the box has grown.
        MapCropTo4096(use->scale, box, shown);
        if (const auto twin =
                fpgaWindows_.FindEqualScalerUse(r->board, r->port, r->crop, ClampToInt(RectWidth(inputArea)),
                                                ClampToInt(RectHeight(inputArea)), *use, x->board)) {
            use->scaler = twin->scaler;
            ++use->scaler->useCount;
            use->dest = twin->dest;
            use->scale = twin->scale;
            use->shared = 1;
        } else if (Reservation* scaler = resources.Reserve(x->board, C8PartResourceAllocer::kKindScaler)) {
            // Neighbours join while the box still fits one scaler.
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                if (pieces[j]->grouped)
                    continue;
                // A neighbour is added only while the grown box stays within one tile. A piece
                // skipped here can still start its own group later.
                const ::Rect grown = Union(box, pieces[j]->wall);
                if (RectWidth(grown) <= kTileWidth && RectHeight(grown) <= kTileHeight) {
                    group.push_back(pieces[j]);
                    box = grown;
                }
            }
            use->scaler = scaler;
            MapCropTo4096(use->scale, box, shown);
            use->dest = {0, 0, ClampToInt(RectWidth(box)), ClampToInt(RectHeight(box))};
        } else {
            // With no free scaler on this board, only this piece is queued for retry.
            // PlaceAllWindows places the queued pieces with pass 1 before the next window.
            DeferPiece(*pieces[i], w);
            continue;
        }
        r->outScalers.push_back(use);
        for (const auto& member : group) {
            auto line = MakeDestLine(*member, tagFPGAWindowDestRect::kScaled);
            line->scaler = use;
            // Each line's scale places its piece within the box the scaler outputs.
            MapCropTo4096(line->scale, member->wall, box);
            r->outWindows.push_back(std::move(line));
            member->grouped = 1;
        }
    }
}

void CPro8PartSender::DeferPiece(const tagFPGAWindowDestRect2& piece, const tagWindowRecord& w)
{
    // The deferred record shows one piece as a window of its own. Its crop is the piece's part of
    // the full source crop, and its rectangle is the piece's wall area.
    auto deferred = std::make_shared<tagWindowRecord>();
    deferred->window = std::make_shared<CQelWindow>();
    WindowRecordCopy(*deferred->window, *w.window);
    // Only the copy of the source is filled: the processor's record stays.
    Resolution size{0, 0, 60};
    if (w.source) {
        deferred->source = SigSrcCopy(*w.source);
        size = SignalSizeOf(deferred->source->GetResolution());
    }
    int32_t sourceWidth = size.width;
    int32_t sourceHeight = size.height;
    const ::Rect full = SourceRectFill(w.window->rcsigsrc, sourceWidth, sourceHeight);
    // The copied source takes any size SourceRectFill settled on, so the retried window is laid
    // out against that size.
    if (deferred->source && (sourceWidth != size.width || sourceHeight != size.height))
        deferred->source->SetResolution(sourceWidth, sourceHeight, size.rate);
    deferred->window->rcsigsrc = MapScaledRectEven(piece.scale, full);
    deferred->rect = piece.wall;
    deferred->planValue = w.planValue;
    deferred->outputs = w.outputs;
    // The retry is always cut by the grid outputs; the record's fixed board and port are not
    // carried over.
    deferred->fixedOutput = 0;
    retry_.push_back(std::move(deferred));
}

} // namespace _8PART_NS
