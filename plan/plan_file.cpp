/*
 * Writes a plan out as XML ".plan" text with an ".osd" file of logo records beside it, and reads
 * the pair back. Each XML element's attributes are mapped to struct fields by a Key table, and the
 * same table drives both writing (WriteKeys, AddElement) and reading (ReadKeys). On save, each
 * logo window's OSD record is appended under a running index that the window's "osdindex"
 * attribute names. On load, the OSD records are read into a table keyed by that index before the
 * XML is parsed, and each logo window is looked up in it. PlanProblem runs both before a save and
 * at the end of a parse, so SavePlanFiles refuses any plan that Parse would reject.
 */
#include "plan/plan_file.h"

#include "core/text_helpers.h"
#include "core/xml_attributes.h"
#include "core/xml_keys.h"
#include "core/xml_file.h"
#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unistd.h>

#include <boost/property_tree/ptree.hpp>

#include "corlane/app_path.h"
#include "corlane/file_store.h"
#include "model/osd_record.h"
#include "model/wall_limits.h"
#include "plan/plan_store.h"

namespace pt = boost::property_tree;
namespace store = qz::vok::file_store;

namespace {

// Parse throws unless the Plan element's "version" attribute equals this exactly; the writer
// stamps the same value.
constexpr char kVersion[] = "V1";
constexpr char kPlanExt[] = ".plan";
constexpr char kOsdExt[] = ".osd";
// Appended straight to the plan folder path, so the leading slash supplies the separator;
// SavePlanFiles uses it as the name of the second link to the old ".osd".
constexpr char kOsdBackup[] = "/.plantmp.osd-old";
// The UI splits a watch output into at most 2 x 4 cells; a file claiming
// far more is damaged and must not drive an allocation.
constexpr int32_t kMaxWatchSide = 4;

using xml::FileError;
using xml::Required;

using Sizes = std::vector<int32_t>;

// What keeps a plan from being read back from its file; empty when nothing.
std::string PlanProblem(const CQelPlan& plan)
{
    // Checks run in order and the first one that fails is returned, so the name is checked before
    // the grid, and the grid before the resolution.
    const ResolutionTriple res = plan.GetResolution();
    if (plan.GetName().empty())
        return "the plan has no name";
    if (plan.GetRows() < 1 || plan.GetCols() < 1)
        return "the screen grid is empty";
    // Only a sized grid keeps its lists in the file.
    const bool sized = plan.GetType() == kPlanSizedGrid;
    // For other plan types, empty lists are passed so WallLimitProblem judges only the row and
    // column counts; Parse clears the lists for those types anyway.
    if (std::string problem = WallLimitProblem(plan.GetRows(), plan.GetCols(), sized ? plan.GetRowHeights() : Sizes{},
                                               sized ? plan.GetColumnWidths() : Sizes{});
        !problem.empty())
        return problem;
    if (res.width <= 0 || res.height <= 0 || res.rate <= 0)
        return "the screen resolution is empty";
    if (!ScreenSizeFits(res.width, res.height))
        return "the screen resolution is larger than any output";
    return {};
}

using xml::Field;
using xml::Key;
using xml::LenientInt;
// Kept out of kWindowKeys because its value is the save-time counter from WriteWindow, not a field
// of the window.
constexpr char kOsdIndexAttr[] = "osdindex";

// Parse reads this before the Screen element because the type decides whether the sized-grid lists
// are read at all.
const Key<CQelPlan> kPlanKeys[] = {
    {"type", [](const xml::Element& e, const char* attr, CQelPlan& p) { p.SetType(LenientInt{}.Read(e, attr)); },
     [](const CQelPlan& p) { return std::to_string(p.GetType()); }},
};

// The "Screen" element, between the plan and its file.
struct Screen {
    int32_t cols = 0;
    int32_t rows = 0;
    int32_t cellCols = 0;
    int32_t cellRows = 0;
    ResolutionTriple resolution;
    Rect margin;
    std::vector<int32_t> rowHeights;
    std::vector<int32_t> colWidths;
    // Output ids; on read they are appended to the plan's existing watch outputs rather than
    // replacing them.
    std::vector<int32_t> watch;
};
// Written for every plan type. kSizedScreenKeys is written on the same node afterwards, and only
// for a sized grid.
const Key<Screen> kScreenKeys[] = {
    Field("col", &Screen::cols, LenientInt{}),
    Field("row", &Screen::rows, LenientInt{}),
    Field("cellcol", &Screen::cellCols, LenientInt{}),
    Field("cellrow", &Screen::cellRows, LenientInt{}),
    Field("resolution", &Screen::resolution, xml::TripleForm()),
    Field("margin", &Screen::margin, xml::kRectForm),
};
// Only sized-grid plans have these.
const Key<Screen> kSizedScreenKeys[] = {
    Field("rh", &Screen::rowHeights, xml::kIntListForm),
    Field("cw", &Screen::colWidths, xml::kIntListForm),
    Field("watch", &Screen::watch, xml::kIntListForm),
};

const Key<CQelGroup> kGroupKeys[] = {
    Field("id", &CQelGroup::id, LenientInt{}),
    Field("name", &CQelGroup::name, xml::Text{}),
};

// "osdindex" follows these on a logo window.
const Key<CQelWindow> kWindowKeys[] = {
    Field("name", &CQelWindow::name, xml::Text{}),
    Field("processor", &CQelWindow::processor, LenientInt{}),
    Field("sigsrc", &CQelWindow::sigsrc, LenientInt{}),
    Field("rect", &CQelWindow::rect, xml::kRectForm),
    Field("rcsigsrc", &CQelWindow::rcsigsrc, xml::kRectForm),
    Field("szsigsrcfull", &CQelWindow::szsigsrcfull, xml::kSizeForm),
    Field("rcsigsrcinner", &CQelWindow::rcsigsrcinner, xml::kRectForm),
    Field("fullscreen", &CQelWindow::fullscreen, xml::Word{}),
    Field("active", &CQelWindow::active, xml::Word{}),
    Field("status", &CQelWindow::status, LenientInt{}),
    Field("group", &CQelWindow::group, LenientInt{}),
    Field("is4k", &CQelWindow::is4k, LenientInt{}),
};

// The cell list is stored under the attribute name "sigsrc". ReadWatchWindow reads "row" and "col"
// alone from this table before anything else.
const Key<CQelWatchWindow> kWatchWindowKeys[] = {
    Field("processor", &CQelWatchWindow::processor, LenientInt{}),
    Field("sigout", &CQelWatchWindow::sigout, LenientInt{}),
    Field("row", &CQelWatchWindow::row, LenientInt{1}),
    Field("col", &CQelWatchWindow::col, LenientInt{1}),
    Field("sigsrc", &CQelWatchWindow::cells, xml::kIntListForm),
};

// Ids written unsigned: "4294967295" is -1; one out of range or no number
// is none.
struct Id {
    // Accepts both the signed and the unsigned form. For example, "4294967295" passes the range
    // check and casts through uint32 to -1; "-5" stays -5; "5000000000" is above the uint32
    // maximum and gives none.
    std::optional<int32_t> Read(const xml::Element& e, const char* attr) const
    {
        const auto value = e.Number(attr);
        if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        return int32_t(uint32_t(*value));
    }
    // Writes the signed decimal form, so -1 goes out as "-1", which Read also accepts; an absent
    // id writes an empty attribute.
    std::string Write(std::optional<int32_t> value) const { return value ? std::to_string(*value) : ""; }
};

// An output and the input switched to it.
struct OutIn {
    std::optional<int32_t> out;
    std::optional<int32_t> in;
};
// One element per entry of the plan's switch map; on read, a link with either id missing is
// dropped.
const Key<OutIn> kOutInKeys[] = {
    Field("out", &OutIn::out, Id{}),
    Field("in", &OutIn::in, Id{}),
};

// osdIndex is shared across every window of one save and advances only for logo windows. The
// indexes therefore run 0, 1, 2 in the order the logo windows appear, matching the order of
// records in `osd`.
void WriteWindow(pt::ptree& windows, const CQelWindow& w, PlanOsdFile& osd, int32_t& osdIndex)
{
    pt::ptree& node = xml::AddElement(windows, "Window", kWindowKeys, w);
    if (w.sigsrc == kLogoSigSrc) {
        xml::AttributeWriter(node).Add(kOsdIndexAttr, osdIndex);
        // The order background, caption colour, transparent, shown is the order ReadWindow assigns
        // words a to d back.
        const PlanOsdFile::Words words{w.osd->background, w.osd->captionColor, w.osd->transparent, w.osd->shown};
        osd.AppendRecord(osdIndex, Rect{w.osd->left, w.osd->top, w.osd->right, w.osd->bottom}, words, w.osd->bitmap);
        ++osdIndex;
    }
}

// Groups must already be on the plan, as Parse ensures, because a window naming an unknown group
// id is moved to group 0.
std::shared_ptr<CQelWindow> ReadWindow(const xml::Element& e, const CQelPlan& plan, const PlanOsdTable& osd)
{
    auto w = std::make_shared<CQelWindow>();
    xml::ReadKeys(e, kWindowKeys, *w);
    if (w->group != 0 && !plan.GetGroupById(w->group))
        w->group = 0;
    if (w->sigsrc == kLogoSigSrc) {
        // A logo window with no matching record, or whose bitmap OsdRecordSetBitmap rejects, keeps
        // its default OSD fields; the four words are applied only once the bitmap is accepted.
        const auto it = osd.find(LenientInt{}.Read(e, kOsdIndexAttr));
        if (it != osd.end()) {
            const PlanOsdEntry& entry = it->second;
            if (OsdRecordSetBitmap(*w->osd, entry.bitmap, entry.rect.left, entry.rect.top, entry.rect.right,
                                   entry.rect.bottom)) {
                w->osd->background = entry.words.a;
                w->osd->captionColor = entry.words.b;
                w->osd->transparent = entry.words.c;
                w->osd->shown = entry.words.d;
            }
        }
    }
    return w;
}

// Returns null for a split beyond kMaxWatchSide, and Parse drops that window. Otherwise the cell
// list must hold exactly row × col entries or it is rebuilt: a 2 × 2 window with 3 stored cells
// becomes 4 cells of -1.
std::shared_ptr<CQelWatchWindow> ReadWatchWindow(const xml::Element& e)
{
    auto ww = std::make_shared<CQelWatchWindow>();
    // A split the UI cannot show is passed over before the rest is read.
    xml::ReadKey(e, kWatchWindowKeys, "row", *ww);
    xml::ReadKey(e, kWatchWindowKeys, "col", *ww);
    if (ww->row > kMaxWatchSide || ww->col > kMaxWatchSide)
        return nullptr;
    xml::ReadKeys(e, kWatchWindowKeys, *ww);
    // The product is taken in 64 bits. Reset also handles row or col below 1, in which case the
    // window ends up with no cells.
    if (ww->row < 1 || ww->col < 1 || int64_t(ww->cells.size()) != int64_t(ww->row) * ww->col)
        CellGrid::Reset(*ww, ww->row, ww->col);
    return ww;
}

// The order of the steps matters. The plan type is read before the Screen element because the type
// picks which lists are read, and groups are read before windows because ReadWindow checks group
// ids. A throw at any step leaves the plan partly filled, so callers read into a fresh plan.
void Parse(const pt::ptree& tree, const PlanOsdTable& osd, CQelPlan& plan)
{
    const pt::ptree& root = Required(tree, "Plan");
    const xml::Element planAttrs(root, "Plan");
    if (planAttrs.Text("version", "") != kVersion)
        throw FileError("the version is not " + std::string(kVersion));
    xml::ReadKeys(planAttrs, kPlanKeys, plan);

    const xml::Element screenAttrs(Required(root, "Screen"), "Screen");
    Screen screen;
    xml::ReadKeys(screenAttrs, kScreenKeys, screen);
    plan.SetGrid(screen.rows, screen.cols);
    plan.SetCellSplit(screen.cellRows, screen.cellCols);
    plan.SetResolution(screen.resolution);
    plan.SetMargin(screen.margin);
    // The lists are cleared first so that a non-sized plan never keeps lists from before; a sized
    // plan then takes them from the file.
    plan.SetRowHeights({});
    plan.SetColumnWidths({});
    if (plan.GetType() == kPlanSizedGrid) {
        xml::ReadKeys(screenAttrs, kSizedScreenKeys, screen);
        plan.SetRowHeights(screen.rowHeights);
        plan.SetColumnWidths(screen.colWidths);
        std::vector<int32_t> watch = plan.GetWatchOutputs();
        watch.insert(watch.end(), screen.watch.begin(), screen.watch.end());
        plan.SetWatchOutputs(watch);
    }

    xml::ReadEach(Required(root, "Groups"), "Group", kGroupKeys,
                  [&](CQelGroup group) { plan.AddGroup(std::make_shared<CQelGroup>(std::move(group))); });

    // Taken once and passed to every AddWindow call of this load.
    const PlanSelection selection = CurrentPlanSelection();
    // Children other than "Window" and "WatchWindow" are passed over. Watch windows and windows
    // share one element, and each is added in file order.
    for (const auto& [key, child] : Required(root, "Windows")) {
        const xml::Element e(child, key);
        if (key == "Window") {
            auto window = ReadWindow(e, plan, osd);
            const std::string stored = window->name;
            plan.AddWindow(window, selection);
            // Names the operator gave survive; only an empty one takes the
            // name AddWindow makes from the layer.
            if (!stored.empty())
                window->name = stored;
        } else if (key == "WatchWindow") {
            if (auto ww = ReadWatchWindow(e))
                plan.AddWatchWindow(ww);
        }
    }

    xml::ReadEach(Required(root, "Switch"), "OutIn", kOutInKeys, [&](OutIn link) {
        // An id that is out of range reads as none, so its link is skipped along with links that
        // have no id.
        if (link.out && link.in)
            plan.SetSwitch(*link.out, *link.in);
    });

    // A file that parses cleanly but describes a plan SavePlanFiles would refuse fails here too,
    // so load and save accept the same plans.
    if (const std::string problem = PlanProblem(plan); !problem.empty())
        throw FileError(problem);
}

} // namespace

// Builds the Plan element's content first and nests it under "Plan" at the end. Null groups,
// windows and watch windows are skipped. All windows are written before all watch windows inside
// the one "Windows" element.
std::string BuildPlanFileText(const CQelPlan& plan, PlanOsdFile& osd)
{
    pt::ptree root;
    xml::AttributeWriter(root).Add("version", kVersion);
    xml::WriteKeys(root, kPlanKeys, plan);

    // Brace initialisation follows the member order of Screen: cols, rows, cellCols, cellRows,
    // resolution, margin, row heights, column widths, watch.
    const Screen screen{plan.GetCols(),       plan.GetRows(),         plan.GetCellCols(),
                        plan.GetCellRows(),   plan.GetResolution(),   plan.GetMargin(),
                        plan.GetRowHeights(), plan.GetColumnWidths(), plan.GetWatchOutputs()};
    pt::ptree& screenNode = xml::AddElement(root, "Screen", kScreenKeys, screen);
    if (plan.GetType() == kPlanSizedGrid)
        xml::WriteKeys(screenNode, kSizedScreenKeys, screen);

    pt::ptree& groups = root.add_child("Groups", {});
    for (const auto& g : plan.GetGroups()) {
        if (g)
            xml::AddElement(groups, "Group", kGroupKeys, *g);
    }

    pt::ptree& windows = root.add_child("Windows", {});
    int32_t osdIndex = 0;
    for (const auto& w : plan.GetWindows()) {
        if (w)
            WriteWindow(windows, *w, osd, osdIndex);
    }
    for (const auto& ww : plan.GetWatchWindows()) {
        if (ww)
            xml::AddElement(windows, "WatchWindow", kWatchWindowKeys, *ww);
    }

    pt::ptree& switches = root.add_child("Switch", {});
    for (const auto& [out, in] : plan.GetSwitchMap())
        xml::AddElement(switches, "OutIn", kOutInKeys, OutIn{out, in});

    pt::ptree tree;
    tree.add_child("Plan", root);
    return xml::WriteTree(tree);
}

// Any std::exception thrown while reading the XML tree or parsing it becomes `reason`. On success
// `reason` is left untouched.
bool ParsePlanFileText(const std::string& text, const PlanOsdTable& osd, CQelPlan& plan, std::string& reason)
{
    try {
        pt::ptree tree;
        xml::ReadTree(text, tree);
        Parse(tree, osd, plan);
        return true;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return false;
}

// emplace does not replace an existing key, so the first record of a repeated index wins. The loop
// stops at the first record that ReadRecord reports nonzero for, keeping those read so far.
PlanOsdTable ReadPlanOsdTable(PlanOsdFile& osd)
{
    PlanOsdTable table;
    const uint32_t count = osd.ReadCount();
    // Each record takes at least 28 bytes, so a huge count ends with the
    // bytes, not with a loop over the count.
    for (uint32_t i = 0; i < count; ++i) {
        int32_t index = 0;
        PlanOsdEntry entry;
        if (osd.ReadRecord(index, entry.rect, entry.words, entry.bitmap) != 0)
            break;
        table.emplace(index, std::move(entry));
    }
    return table;
}

// Validates first, then builds the XML while filling the OSD image, stages both files, and only
// then commits, ".osd" before ".plan".
bool SavePlanFiles(const CQelPlan& plan, std::string& error)
{
    if (const std::string problem = PlanProblem(plan); !problem.empty()) {
        error = problem + ": the file would not load again";
        return false;
    }
    const std::string name = plan.GetName();
    const std::string folder = qz::vok::path::GetPlanPath();
    const std::string planPath = folder + "/" + name + kPlanExt;
    const std::string osdPath = folder + "/" + name + kOsdExt;

    PlanOsdFile osd;
    osd.Create(osdPath);
    const std::string text = BuildPlanFileText(plan, osd);

    store::pending_replace osdNew;
    store::pending_replace planNew;
    // Both files are staged before either commit, so a failure here leaves both files on disk as
    // they were.
    if (!osdNew.prepare(osdPath, osd.Image(), error) || !planNew.prepare(planPath, text, error))
        return false;

    // The old ".osd" is held by a second link until the ".plan" is in place,
    // so a failure leaves the old pair as it was.
    const std::string backup = folder + kOsdBackup;
    ::unlink(backup.c_str());
    // False when there is no old ".osd" or the link could not be made; the undo steps below branch
    // on this.
    const bool hadOsd = ::link(osdPath.c_str(), backup.c_str()) == 0;
    if (!osdNew.commit(error)) {
        if (hadOsd)
            ::unlink(backup.c_str());
        return false;
    }
    // The ".osd" is already replaced at this point. The backup link is renamed over it to restore
    // the old file, or, with no old file, the new ".osd" is removed.
    if (!planNew.commit(error)) {
        if (hadOsd)
            std::rename(backup.c_str(), osdPath.c_str());
        else
            ::unlink(osdPath.c_str());
        return false;
    }
    if (hadOsd)
        ::unlink(backup.c_str());
    return true;
}

// `found` records a path only when the caller passed a list. A missing ".plan" fails without being
// recorded as damaged, while an unreadable one is recorded and left untouched.
bool LoadPlanFiles(const std::string& name, CQelPlan& plan, std::string& reason, std::vector<std::string>* damaged)
{
    const auto found = [damaged](const std::string& path) {
        if (damaged)
            damaged->push_back(path);
    };
    const std::string planPath = plan_store::PlanFolderPath(name + kPlanExt);
    const store::read_result file = store::read_file(planPath);
    if (file.status == store::read_status::missing) {
        reason = planPath + " is missing";
        return false;
    }
    if (file.status == store::read_status::unreadable) {
        reason = planPath + " cannot be read (" + file.error + "); it is left as it is";
        found(planPath);
        return false;
    }

    PlanOsdTable table;
    PlanOsdFile osd;
    const std::string osdPath = plan_store::PlanFolderPath(name + kOsdExt);
    // An ".osd" that fails to open with an empty ReadError counts as absent, and logos keep their
    // defaults. A damaged one still yields the records read before the damage.
    if (osd.OpenForRead(osdPath) == 0) {
        table = ReadPlanOsdTable(osd);
        if (osd.Damaged()) {
            plan_store::KeepAsBad(osdPath, osd.Image(), "the OSD file is damaged; its readable records are used", true);
            found(osdPath);
        }
        osd.Close();
    } else if (!osd.ReadError().empty()) {
        plan_store::ReportDamage(osdPath, osdPath + ": the OSD file cannot be read (" + osd.ReadError() +
                                              "); logos keep their defaults and the file is left as it is");
        found(osdPath);
    }
    // The OSD table is built first because Parse needs it for each logo window. On a parse failure
    // the ".plan" is kept as bad, and that step's message is appended to the reason.
    if (!ParsePlanFileText(file.bytes, table, plan, reason)) {
        reason += "; " + store::keep_as_bad(planPath, file.bytes).text;
        found(planPath);
        return false;
    }
    return true;
}
