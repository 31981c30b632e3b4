/*
 * Reads and writes the processor file, an XML tree under one Processor element. Key tables bind
 * each attribute to a field with its reader and writer. Parse takes the required elements in turn,
 * drops id-less and repeated boards and sources, clears board references that name no board, and
 * replaces the outputs for models with a fixed count. A FileError thrown anywhere makes
 * ParseProcessorFile leave the caller's data as it was, while source sizes that cannot be held are
 * only noted in one reason text. BuildTree writes the same keys back, and RenameSourceInFile
 * rewrites a single source's attributes in the existing text.
 */
#include "model/processor_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "core/text_helpers.h"
#include "core/xml_attributes.h"
#include "core/xml_keys.h"
#include "core/xml_file.h"
#include "core/language_tr.h"
#include "model/model_table.h"
#include "model/net_type.h"
#include "model/wall_limits.h"

namespace pt = boost::property_tree;

namespace {

// Any other version, or no version, makes Parse throw.
constexpr char kVersion[] = "V1";
using xml::kAttrs;
// The two arguments are board 1 and the output's number, counted from 1.
constexpr char kOutputCaption[] = "输出 %1_%2";
// This is used when the chosen resolution id names no entry, and as the size of the fixed outputs.
constexpr Resolution kDefaultOutputResolution{1920, 1080, 60};

using xml::FileError;
using xml::Key;
using xml::Required;

// A number from `Lo` to the top of T; one beyond is damage.
template <class T, int64_t Lo>
struct Number {
    // This is returned when the attribute is absent.
    T fallback = 0;
    T Read(const xml::Element& e, const char* attr) const
    {
        const auto value = e.Integer(attr);
        if (!value)
            return fallback;
        // Out-of-range values throw with the stored text. Int takes all of int32_t, and Uint
        // accepts values from minus the uint32_t maximum up, so both -1 and 4294967295 load as
        // 4294967295.
        if (*value < Lo || *value > int64_t(std::numeric_limits<T>::max()))
            throw e.NotANumber(attr, *e.Text(attr));
        return static_cast<T>(*value);
    }
    std::string Write(T value) const { return std::to_string(value); }
};

using Int = Number<int32_t, std::numeric_limits<int32_t>::min()>;
// Unsigned ids; -1 (and its unsigned spelling) means no id.
using Uint = Number<uint32_t, -int64_t(std::numeric_limits<uint32_t>::max())>;

// Written as 0 or 1.
struct Digit : Int {
    // Any nonzero value is written as 1. Reading stays Int's, so a stored 5 loads as 5 and is
    // saved back as 1.
    std::string Write(int32_t value) const { return value != 0 ? "1" : "0"; }
};

struct RequiredInt : Int {
    // Unlike Int, which falls back to a default, absence here is damage; a present text goes on to
    // Int::Read for its range check.
    int32_t Read(const xml::Element& e, const char* attr) const
    {
        if (!e.Text(attr))
            throw FileError("<" + e.Name() + "> lacks the attribute \"" + attr + "\"");
        return Int::Read(e, attr);
    }
};

using xml::Field;
using xml::Text;
using xml::TripleForm;

using Data = ProcessorFileData;
// "version" and "NetType" are written around these.
const Key<Data> kProcessorKeys[] = {
    Field("protype", &Data::kind, Int{}),
    Field("name", &Data::name, Text{}),
    Field("OBM", &Data::obm, Int{CQelProcessor::kDefaultObm}),
    Field("Authorization", &Data::authorization, RequiredInt{}),
};

using App = CQelProcessor::AppOptions;
const Key<App> kAppKeys[] = {
    Field("disableresourcepoortip", &App::disableResourcePoorTip, Digit{}),
    Field("videowindowinvalidrecttipenable", &App::videoWindowInvalidRectTip, Digit{}),
    Field("segwindowpoortipenable", &App::segWindowPoorTip, Digit{}),
    Field("planpatterncount", &App::planPatternCount, Int{}),
    Field("inflaterectEnable", &App::inflateEnable, Int{}),
    Field("inflaterectLeft", &App::inflateRect, &Rect::left, Int{}),
    Field("inflaterectRight", &App::inflateRect, &Rect::right, Int{}),
    Field("inflaterectTop", &App::inflateRect, &Rect::top, Int{}),
    Field("inflaterectBottom", &App::inflateRect, &Rect::bottom, Int{}),
    Field("algorithmID", &App::algorithmId, Int{}),
    Field("morebuttonswitch", &App::moreButtonSwitch, Int{}),
};

using Conn = CQelProcessor::Connection;
// These defaults match the Connection struct's, so a Connect element with no attributes loads as a
// fresh connection.
const Key<Conn> kConnectKeys[] = {
    Field("tcpaddr", &Conn::tcpAddress, Text{"192.168.0.100"}),
    Field("tcpport", &Conn::tcpPort, Text{"8978"}),
    Field("tcptype", &Conn::tcpType, Text{"0"}),
    Field("serialdevice", &Conn::serialDevice, Text{"COM1"}),
    Field("serialrate", &Conn::serialRate, Int{115200}),
    Field("autodectsdevice", &Conn::serialAutoDetect, Int{1}),
    Field("contype", &Conn::type, Int{1}),
};

using Board = CQelBoard::Values;
// A board without an id reads as kNoId, which Parse drops.
const Key<Board> kBoardKeys[] = {
    Field("id", &Board::id, Uint{kNoId}),         Field("name", &Board::name, Text{}),
    Field("type", &Board::type, Int{}),           Field("scaler", &Board::scaler, Int{}),
    Field("portcount", &Board::portCount, Int{}),
};

const Key<Data> kSignalSourceKeys[] = {Field("scaler", &Data::sourceScaler, Int{})};

using Source = CQelSigSrc::Values;
// EDID defaults to 0, while every id and reference here defaults to kNoId.
const Key<Source> kSourceKeys[] = {
    Field("id", &Source::id, Uint{kNoId}),
    Field("type", &Source::type, Int{}),
    Field("board", &Source::boardId, Uint{kNoId}),
    Field("name", &Source::name, Text{}),
    Field("EDID", &Source::edid, Uint{0}),
    Field("resolution", &Source::resolution, TripleForm()),
    Field("startpt", &Source::startPoint, xml::kPointForm),
    Field("mutualgroupid", &Source::mutualGroupId, Uint{kNoId}),
    Field("curchildid", &Source::curChildId, Uint{kNoId}),
};

using Child = CQelChildSigSrc::Values;
const Key<Child> kChildKeys[] = {
    Field("id", &Child::id, Uint{kNoId}),
    Field("type", &Child::type, Int{}),
    Field("name", &Child::name, Text{}),
    Field("resolution", &Child::resolution, TripleForm()),
    Field("routingid", &Child::routingId, Uint{kNoId}),
};

// The mode the outputs run in, as the chosen entry names it.
Resolution CurrentResolution(const Data& d)
{
    // The first entry with the chosen id wins, and with no match the result is 1920x1080 at 60.
    for (const auto& entry : d.resolutions)
        if (entry.id == d.outputResolutionId)
            return entry.resolution;
    return kDefaultOutputResolution;
}

// The resolution attribute is written from the chosen entry but ignored on load, so only
// resolutionid decides the mode.
const Key<Data> kSignalOutKeys[] = {
    Field("resolutionid", &Data::outputResolutionId, Uint{CQelProcessor::kDefaultResolutionId}),
    // Written for the processor's tools; what loads is the chosen entry.
    {"resolution", [](const xml::Element&, const char*, Data&) {},
     [](const Data& d) { return TripleToText(CurrentResolution(d)); }},
};

using Output = CQelSigOut::Values;
// An output without an id reads as 0. A model with a fixed count replaces every output anyway.
const Key<Output> kOutputKeys[] = {
    Field("id", &Output::id, Uint{0}),
    Field("name", &Output::name, Text{}),
    Field("board", &Output::boardId, Uint{kNoId}),
    Field("resolution", &Output::resolution, TripleForm("1920,1080")),
};

using Wall = CQelProcessor::Wall;
// A VideoWall element without rows or cols reads as a one-by-one grid.
const Key<Wall> kWallKeys[] = {
    Field("rows", &Wall::rows, Int{1}),
    Field("cols", &Wall::cols, Int{1}),
    Field("margin", &Wall::margin, xml::kRectForm),
};
// Only kinds with cell sizes have these.
const Key<Wall> kCellSizeKeys[] = {
    Field("rh", &Wall::rowHeights, xml::kIntListForm),
    Field("cw", &Wall::colWidths, xml::kIntListForm),
    Field("watch", &Wall::watch, xml::kIntListForm),
};

// One wall cell and the output it shows.
struct CellLink {
    // A -1 row or column, or output -1, marks a link that Parse skips.
    int32_t row = -1;
    int32_t col = -1;
    int32_t output = -1;
};
const Key<CellLink> kCellLinkKeys[] = {
    Field("row", &CellLink::row, Int{-1}),
    Field("col", &CellLink::col, Int{-1}),
    Field("sigout_id", &CellLink::output, Int{-1}),
};

using Entry = CQelProcessor::ResolutionEntry;
const Key<Entry> kResolutionKeys[] = {
    Field("id", &Entry::id, Uint{0}),
    Field("resolution", &Entry::resolution, TripleForm("1024,768")),
    Field("friendname", &Entry::friendName, Text{"1024,768"}),
};

const Key<Data> kOutResolutionsKeys[] = {Field("customizeresolutionswitch", &Data::customizeResolution, Digit{})};

struct PlanSlot {
    // Parse drops slot ids outside the plan slots, -1 included.
    int32_t id = -1;
    std::string name;
};
// A missing friendname becomes the slot's number, so slot 7 loads as "7" and is written back that
// way.
const Key<PlanSlot> kPlanSlotKeys[] = {
    Field("id", &PlanSlot::id, Int{-1}),
    // A slot without a name is called by its number.
    {"friendname",
     [](const xml::Element& e, const char* attr, PlanSlot& slot) { slot.name = e.Text(attr, std::to_string(slot.id)); },
     [](const PlanSlot& slot) { return slot.name; }},
};

// Input sizes a source cannot hold (SourceSize), and stored texts that are
// no size at all: each is read as no signal, and the first is named with
// how many more there were.
class SizeDamage {
public:
    // `size` as read from the attribute `stored`, absent when it was.
    void Take(Resolution& size, const std::optional<std::string>& stored, const std::string& what)
    {
        // Stored text that is not a whole triple is taken as size 0x0 at the read rate before
        // SourceSize. Absent text counts as a number and keeps the read size.
        const bool number = !stored || IsWholeTriple(*stored);
        const Resolution held = SourceSize(number ? size : Resolution{0, 0, size.rate});
        // A size passes without note only when its text was well formed and SourceSize keeps it
        // unchanged.
        if (held == size && number)
            return;
        // Only the first damaged size is named, quoting its stored text or, when none was stored,
        // the read size. Later ones only raise the count.
        if (first_.empty())
            first_ = "the size \"" + stored.value_or(TripleToText(size)) + "\" of " + what;
        else
            ++more_;
        size = held;
    }
    std::string Text() const
    {
        if (first_.empty())
            return {};
        // With three damaged sizes, the text ends "and 2 more are not two positive whole numbers,
        // read as no signal".
        return first_ + (more_ ? " and " + std::to_string(more_) + " more are" : " is") +
               " not two positive whole numbers, read as no signal";
    }

private:
    std::string first_;
    size_t more_ = 0;
};

std::optional<std::string> StoredSize(const pt::ptree& node)
{
    return xml::AttributeReader(node).Text("resolution");
}

// The source's defaults that follow its type, and its children; their
// sizes go through `damage` when given.
void FinishSource(Source& s, const pt::ptree& node, SizeDamage* damage)
{
    // This names the source in any damage text, including its children's, which add " child <id>".
    const std::string name = "source " + std::to_string(s.id);
    if (damage)
        damage->Take(s.resolution, StoredSize(node), name);
    // The adjust values always follow the type, because the file holds none.
    s.adjust = CQelSigSrc::DefaultAdjust(s.type);
    xml::ReadEach(node, "Child", kChildKeys, [&](Child child, const pt::ptree& childNode) {
        // A repeated child id keeps the first child, and later copies are skipped before their
        // size is looked at.
        const bool repeated =
            std::any_of(s.children.begin(), s.children.end(), [&](const auto& o) { return o.id == child.id; });
        if (repeated)
            return;
        if (damage)
            damage->Take(child.resolution, StoredSize(childNode), name + " child " + std::to_string(child.id));
        s.children.push_back(std::move(child));
    });
}

void Parse(const pt::ptree& tree, Data& d, SizeDamage& damage)
{
    // A missing required element throws, so a file that lacks any one of them fails as a whole.
    const pt::ptree& root = Required(tree, "Processor");
    const xml::Element processor(root, "Processor");
    if (processor.Text("version", "") != kVersion)
        throw FileError("the version is not \"V1\"");
    xml::ReadKeys(processor, kProcessorKeys, d);

    xml::ReadKeys(xml::Element(Required(root, "App"), "App"), kAppKeys, d.app);

    // Names are cut to the byte limit on a character boundary, and a repeated slot's later name
    // replaces the earlier one.
    xml::ReadEach(Required(root, "PlanNameSet"), "PlanName", kPlanSlotKeys, [&](PlanSlot slot) {
        if (slot.id >= CQelProcessor::kFirstPlanSlot && slot.id <= CQelProcessor::kLastPlanSlot)
            d.planNames[slot.id] = CutPlanName(slot.name);
    });

    xml::ReadKeys(xml::Element(Required(root, "Connect"), "Connect"), kConnectKeys, d.connection);

    // Boards with no id, or with an id already seen, are dropped, so the first copy wins.
    xml::ReadEach(Required(root, "Boards"), "Board", kBoardKeys, [&](Board b) {
        const bool repeated =
            std::any_of(d.boards.begin(), d.boards.end(), [&](const auto& o) { return o.id == b.id; });
        if (b.id != kNoId && !repeated)
            d.boards.push_back(std::move(b));
    });
    // All boards are read before the sources and outputs, so every board reference is checked
    // against the full list.
    auto hasBoard = [&](uint32_t id) {
        return std::any_of(d.boards.begin(), d.boards.end(), [id](const auto& b) { return b.id == id; });
    };

    const pt::ptree& signalSource = Required(root, "SignalSource");
    xml::ReadKeys(xml::Element(signalSource, "SignalSource"), kSignalSourceKeys, d);
    // A source that names an unknown board keeps no board, and id-less or repeated sources are
    // dropped after their size is checked.
    xml::ReadEach(signalSource, "SigSrc", kSourceKeys, [&](Source s, const pt::ptree& node) {
        FinishSource(s, node, &damage);
        if (!hasBoard(s.boardId))
            s.boardId = kNoId;
        const bool repeated =
            std::any_of(d.sources.begin(), d.sources.end(), [&](const auto& o) { return o.id == s.id; });
        if (s.id != kNoId && !repeated)
            d.sources.push_back(std::move(s));
    });

    const pt::ptree& outResolutions = Required(root, "OutResolutions");
    xml::ReadKeys(xml::Element(outResolutions, "OutResolutions"), kOutResolutionsKeys, d);
    // One oversized mode fails the whole file, whereas a size that a source cannot hold is only
    // noted.
    xml::ReadEach(outResolutions, "Reslt", kResolutionKeys, [&](Entry entry) {
        // A mode sizes the screens of the plans made on it.
        if (!ScreenSizeFits(entry.resolution.width, entry.resolution.height))
            throw FileError("the output mode " + TripleToText(entry.resolution) + " is larger than any output");
        d.resolutions.push_back(std::move(entry));
    });

    const pt::ptree& signalOut = Required(root, "SignalOut");
    xml::ReadKeys(xml::Element(signalOut, "SignalOut"), kSignalOutKeys, d);
    xml::ReadEach(signalOut, "SigOut", kOutputKeys, [&](Output o) {
        if (!hasBoard(o.boardId))
            o.boardId = kNoId;
        d.outputs.push_back(std::move(o));
    });
    // Fixed output ids are the board × 100 plus an index from 0, so board 2 with four outputs
    // gives ids 200 to 203.
    if (const ModelRow& row = ModelRowOf(d.kind); row.fixedOutputCount > 0) {
        // The file's outputs give way to those the model always has.
        d.outputs.clear();
        const auto board = static_cast<uint32_t>(row.fixedOutputBoard);
        for (int32_t n = 1; n <= row.fixedOutputCount; ++n) {
            Output o;
            o.id = board * 100 + static_cast<uint32_t>(n - 1);
            o.name = CStringToStd(Tr(kOutputCaption).arg(1).arg(n));
            // A fixed output keeps its board only when the file lists that board.
            o.boardId = hasBoard(board) ? board : kNoId;
            o.resolution = kDefaultOutputResolution;
            d.outputs.push_back(std::move(o));
        }
    }

    const pt::ptree& videoWall = Required(root, "VideoWall");
    const xml::Element wall(videoWall, "VideoWall");
    xml::ReadKeys(wall, kWallKeys, d.wall);
    // Only kinds with cell sizes read the size and watch lists; other kinds keep those lists
    // empty.
    if (CQelProcessor::HasCellSizes(d.kind))
        xml::ReadKeys(wall, kCellSizeKeys, d.wall);
    // The grid's counts and lists are checked before any Conn is read, and a failure throws.
    if (const std::string problem = WallLimitProblem(d.wall.rows, d.wall.cols, d.wall.rowHeights, d.wall.colWidths);
        !problem.empty())
        throw FileError("<VideoWall>: " + problem);
    xml::ReadEach(videoWall, "Conn", kCellLinkKeys, [&](CellLink link) {
        // Cells are only checked for non-negative coordinates, so links beyond the grid stay; the
        // hit test skips them. A later Conn for the same cell replaces the earlier one.
        if (link.row >= 0 && link.col >= 0 && link.output != -1)
            d.wall.cells[{link.row, link.col}] = link.output;
    });
}

pt::ptree BuildTree(const Data& d, uint8_t netType)
{
    pt::ptree root;
    // The version comes first, then the processor keys, then NetType, which Parse never reads
    // back.
    xml::AttributeWriter(root).Add("version", kVersion);
    xml::WriteKeys(root, kProcessorKeys, d);
    xml::AttributeWriter(root).Add(kNetTypeAttr, int32_t(netType));

    xml::AddElement(root, "App", kAppKeys, d.app);
    xml::AddElement(root, "Connect", kConnectKeys, d.connection);

    pt::ptree& boards = root.add_child("Boards", {});
    for (const auto& b : d.boards)
        xml::AddElement(boards, "Board", kBoardKeys, b);

    pt::ptree& sources = xml::AddElement(root, "SignalSource", kSignalSourceKeys, d);
    std::vector<const Source*> byId;
    for (const auto& s : d.sources)
        byId.push_back(&s);
    // Sources are written in ascending id order, and stable_sort keeps equal ids in their list
    // order.
    std::stable_sort(byId.begin(), byId.end(), [](auto a, auto b) { return a->id < b->id; });
    for (const auto* s : byId) {
        pt::ptree& source = xml::AddElement(sources, "SigSrc", kSourceKeys, *s);
        for (const auto& c : s->children)
            xml::AddElement(source, "Child", kChildKeys, c);
    }

    pt::ptree& outputs = xml::AddElement(root, "SignalOut", kSignalOutKeys, d);
    for (const auto& o : d.outputs)
        xml::AddElement(outputs, "SigOut", kOutputKeys, o);

    // The element order here differs from Parse's, which looks each required element up by name.
    pt::ptree& wall = xml::AddElement(root, "VideoWall", kWallKeys, d.wall);
    if (CQelProcessor::HasCellSizes(d.kind))
        xml::WriteKeys(wall, kCellSizeKeys, d.wall);
    for (const auto& [cell, output] : d.wall.cells)
        xml::AddElement(wall, "Conn", kCellLinkKeys, CellLink{cell.first, cell.second, output});

    pt::ptree& resolutions = root.add_child("OutResolutions", {});
    for (const auto& entry : d.resolutions)
        xml::AddElement(resolutions, "Reslt", kResolutionKeys, entry);
    // The switch attribute goes on the same element as the entries and is written after them.
    xml::WriteKeys(resolutions, kOutResolutionsKeys, d);

    pt::ptree& planNames = root.add_child("PlanNameSet", {});
    for (const auto& [slot, name] : d.planNames)
        xml::AddElement(planNames, "PlanName", kPlanSlotKeys, PlanSlot{slot, name});

    pt::ptree tree;
    // The whole tree goes under one Processor element, which Parse requires.
    tree.add_child("Processor", root);
    return tree;
}

} // namespace

ProcessorFileData FirstStartProcessorFile()
{
    // Ids 1 to 6 in ascending size; the default id (3) is 1080p at 60 Hz,
    // what the outputs are made for until the device says otherwise.
    static constexpr Resolution kModes[] = {{1280, 720, 60},  {1920, 1080, 50}, {1920, 1080, 60},
                                            {1920, 1200, 60}, {3840, 2160, 30}, {3840, 2160, 60}};
    // The table's entry at the default id must equal the default output mode, so that id and the
    // fallback cannot drift apart.
    static_assert(kModes[CQelProcessor::kDefaultResolutionId - 1] == kDefaultOutputResolution);
    ProcessorFileData d;
    uint32_t id = 1;
    for (const Resolution& mode : kModes) {
        CQelProcessor::ResolutionEntry entry;
        entry.id = id++;
        entry.resolution = mode;
        // Friend names read like "1920x1080 60Hz".
        entry.friendName =
            std::to_string(mode.width) + "x" + std::to_string(mode.height) + " " + std::to_string(mode.rate) + "Hz";
        d.resolutions.push_back(std::move(entry));
    }
    d.outputResolutionId = CQelProcessor::kDefaultResolutionId;
    // A first start has plan patterns for every slot, up to the last one.
    d.app.planPatternCount = CQelProcessor::kLastPlanSlot;
    return d;
}

bool ParseProcessorFile(const std::string& text, ProcessorFileData& data, std::string& reason)
{
    try {
        pt::ptree tree;
        xml::ReadTree(text, tree);
        // Parsing fills a fresh object and moves it into `data` only on success, so a throw leaves
        // `data` as it was.
        ProcessorFileData fresh;
        SizeDamage damage;
        Parse(tree, fresh, damage);
        data = std::move(fresh);
        // A usable file can still set a reason: the size damage text, or empty when there is none.
        reason = damage.Text();
        return true;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return false;
}

std::string WriteProcessorFile(const ProcessorFileData& data, uint8_t netType)
{
    return xml::WriteTree(BuildTree(data, netType));
}

bool RenameSourceInFile(std::string& text, uint32_t id, const std::string& name, std::string& reason)
{
    try {
        pt::ptree tree;
        xml::ReadTree(text, tree, pt::xml_parser::trim_whitespace);
        pt::ptree& sources = tree.get_child("Processor.SignalSource");
        for (auto& [key, node] : sources) {
            if (key != "SigSrc")
                continue;
            Source s;
            const xml::Element e(node, "SigSrc");
            // Only the id is read first, so the attributes of other sources are never parsed or
            // checked.
            xml::ReadKey(e, kSourceKeys, "id", s);
            if (s.id != id)
                continue;
            xml::ReadKeys(e, kSourceKeys, s);
            // Its size is written back as it was read: the load told any damage.
            FinishSource(s, node, nullptr);
            s.name = name;
            // The attributes go back in the file's order; the children stay.
            auto& attrs =
                node.get_child_optional(kAttrs) ? node.get_child(kAttrs) : node.push_front({kAttrs, {}})->second;
            attrs.clear();
            pt::ptree fresh;
            xml::WriteKeys(fresh, kSourceKeys, s);
            // All attributes are replaced with the key table's, so an unknown attribute on this
            // source is lost while its Child elements stay.
            attrs = fresh.get_child(kAttrs);
            text = xml::WriteTree(tree);
            return true;
        }
        // With no matching source, the text is left unchanged and the function returns false.
        reason = "no source " + std::to_string(id);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return false;
}

std::string CutPlanName(const std::string& name)
{
    // Names of up to 259 bytes pass whole.
    if (name.size() <= CQelProcessor::kMaxPlanNameBytes)
        return name;
    size_t end = CQelProcessor::kMaxPlanNameBytes;
    // Back up over continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}
