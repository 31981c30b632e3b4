/*
 * Turns a processor's state into what the signal-source tree shows and offers. It builds node
 * texts from link status, names and resolutions, and builds context menus whose items follow the
 * model row, the link and the app type bit. It also decides where a new input node sits among its
 * siblings and classifies a reset job's reports. After a type reply, it queues either per-output
 * timing for the side-by-side model or a slot discovery request. The functions keep no state of
 * their own: they read the processor through its settings, records and link, and write only
 * through QueueCommand and requests().
 */
#include "frame/sig_src_tree_core.h"

#include "core/delay.h"
#include "core/events.h"
#include "corlane/fstr.h"
#include "dialogs/dialog_support.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_records.h"
#include "model/processor_requests.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "plan/input_wait.h"

using qz::vok::fstr_format;

namespace {

// Connection type for which a connected node also names its serial device.
constexpr int kSerialLink = 2;
// GetObm value that keeps the input parameters item out of the input menu.
constexpr int kObmHidesInputParameters = 1;
// The two outputs of the side-by-side model, and the pause between them.
constexpr uint32_t kSideOutputs[] = {1400, 1401};
// Waited before each output after the first, so the two outputs are separated by one 500 ms pause.
constexpr uint32_t kSideOutputGapMs = 500;
// Queued once after the timing loop, whether or not any timing command was queued.
constexpr char kReadSlotsAll[] = "GP READ_SLOT_MESSAGE 0xFF\r\n";
// The kind is read from the processor file at start and written back at
// exit, so it is set with the program closed.
constexpr char kUnknownModel[] =
    "处理器的类型应答“%1”无法识别，本程序不能控制该处理器；请退出程序，在 %2 中用 protype 设置处理器型号后再启动！";

// The node's text: the processor's name and its link's state.
QString StatusText(LinkStatus status, const QString& name)
{
    // Any status not listed, that is Disconnected, reads 未连接.
    switch (status) {
    case LinkStatus::Connecting: return Tr("%1(正在连接)").arg(name);
    case LinkStatus::Connected: return Tr("%1(已经连接)").arg(name);
    case LinkStatus::UnknownModel: return Tr("%1(型号未知)").arg(name);
    default: return Tr("%1(未连接)").arg(name);
    }
}

// A text the menu shares with a dialog or button has a "menu" role.
void Add(ui::MenuSpec& menu, int id, const char* caption, const char* role = "")
{
    // The role selects the table entry of that role; the empty default selects the entry without
    // one.
    menu.items.push_back(ui::MenuSpec::item(id, Tr(caption, role)));
}

void AddSeparator(ui::MenuSpec& menu)
{
    menu.items.push_back(ui::MenuSpec::separatorItem());
}

// The side-by-side model times each of its two outputs by the resolution
// the output itself has.
void QueueSideOutputTiming(CQelProcessor& processor)
{
    // Trace: i=0 reads output 1400 at once; i=1 waits 500 ms and then reads 1401.
    for (size_t i = 0; i < std::size(kSideOutputs); ++i) {
        if (i > 0)
            Delay(kSideOutputGapMs);
        const auto output = processor.GetSigOut(kSideOutputs[i]);
        // The pause before a second output is taken even when the first output was missing.
        if (!output)
            continue;
        // The command carries the output's index (0 or 1), not its id 1400/1401. It is sent only
        // for an id that is both found and held in the records.
        const uint32_t id = processor.records().FindResolutionId(output->GetResolution());
        if (id != kNoId && processor.records().HasResolutionId(id))
            processor.QueueCommand(fstr_format("GP SOT 4 %d %d\r\n", int(i), int(id)));
    }
    processor.QueueCommand(kReadSlotsAll);
}

} // namespace

std::optional<LinkStatus> StatusOfLinkState(uint8_t state)
{
    // Both kConnecting and kConnected show "connecting": only kAnswered turns the node to
    // Connected. Unlisted states give nothing, and the caller leaves the text as it is.
    switch (state) {
    case CNetConnectEvent::kConnecting:
    case CNetConnectEvent::kConnected: return LinkStatus::Connecting;
    case CNetConnectEvent::kAnswered: return LinkStatus::Connected;
    case CNetConnectEvent::kClosed: return LinkStatus::Disconnected;
    default: return std::nullopt;
    }
}

QString ProcessorNodeText(const CQelProcessor& processor, LinkStatus status)
{
    const QString name = QString::fromStdString(processor.GetName());
    // Only Connected over a serial link adds the device: processor P1 on ttyS0 shows
    // "P1(已经连接ttyS0)".
    if (status == LinkStatus::Connected && processor.settings().GetConnection().type == kSerialLink)
        return Tr("%1(已经连接%2)").arg(name, QString::fromStdString(processor.settings().GetSerialDevice()));
    return StatusText(status, name);
}

std::optional<QString> InputNodeText(const CQelProcessor& processor, uint32_t sourceId)
{
    const auto source = processor.GetSigSrc(sourceId);
    if (!source)
        return std::nullopt;
    const Resolution size = source->GetResolution();
    QString name = QString::fromStdString(source->GetName());
    // With a current child, the name becomes "name(child)" before any size or placeholder is
    // appended.
    if (const auto child = source->GetChild(source->GetCurChildId()))
        name = QStringLiteral("%1(%2)").arg(name, QString::fromStdString(child->GetName()));
    // On a link that is up, a size not yet reported is only a placeholder.
    if (processor.link().Session() != 0 && SizeUnread(processor, *source))
        return Tr("%1(未读取)").arg(name);
    // For example "IN1(HDMI)(1920x1080)". With no session the stored size is shown even if it was
    // never read.
    return Tr("%1(%2x%3)").arg(name, QString::number(size.width), QString::number(size.height));
}

std::optional<QString> UnknownModelMessage(const CQelProcessor& processor)
{
    const std::string reply = processor.settings().GetTypeReplyText();
    // Nothing when the kind has a model row, or when the stored reply is not a "GP TYPE" answer.
    // The message puts the trimmed reply in %1 and the processor file path in %2.
    if (FindModelRow(processor.GetKind()) || !reply.starts_with("GP TYPE"))
        return std::nullopt;
    return Tr(kUnknownModel)
        .arg(QString::fromStdString(reply).trimmed(), QString::fromStdString(CQelProcessor::ProFilePath()));
}

bool ModelHasReset(int32_t kind)
{
    // The same ledKind flag also gates the test, reset and input-parameter items in the menus.
    return ModelRowOf(kind).ledKind;
}

ui::MenuSpec ProcessorMenu(const CQelProcessor& processor, int appType)
{
    using namespace sigsrcmenu;
    const ModelRow& model = ModelRowOf(processor.GetKind());
    ui::MenuSpec menu;
    // Connected gives disconnect, plus initialise when the model has key layouts; otherwise both
    // connect items are offered.
    if (processor.IsConnected()) {
        Add(menu, kDisconnect, "断开连接");
        if (model.keyLayouts)
            Add(menu, kInitialise, "初始化处理器", "menu");
    } else {
        Add(menu, kTcpConnect, "Tcp连接");
        Add(menu, kSerialConnect, "串口连接", "menu");
    }
    AddSeparator(menu);
    Add(menu, kSettings, "设置", "menu");
    // Bit 1 of appType marks the wall editor, and the model must also support wall setup.
    if ((appType & 1) && model.wallSetup) {
        AddSeparator(menu);
        Add(menu, kWallSetup, "设置屏幕墙", "menu");
    }
    if (model.ledKind) {
        AddSeparator(menu);
        Add(menu, kTestOutput, "测试输出端口");
        AddSeparator(menu);
        Add(menu, kReset, "处理器参数复位");
    }
    // These three items are present whatever the link state or model.
    Add(menu, kClock, "更改处理器日期和时间");
    Add(menu, kSavedPlans, "显示处理器保存方案", "menu");
    Add(menu, kBoardColour, "设置输出板底色");
    return menu;
}

ui::MenuSpec InputMenu(const CQelProcessor& processor, const CQelSigSrc& source, int appType)
{
    using namespace sigsrcmenu;
    ui::MenuSpec menu;
    Add(menu, kRename, "重命名");
    // EDID needs both an EDID id on the source and a live link.
    if (source.GetEdid() != kNoId && processor.IsConnected())
        Add(menu, kEdid, "设置EDID", "menu");
    if (ModelRowOf(processor.GetKind()).ledKind && (appType & 1) &&
        processor.settings().GetObm() != kObmHidesInputParameters)
        Add(menu, kInputParameters, "设置输入信号源参数", "menu");
    return menu;
}

ui::MenuSpec ChildMenu()
{
    ui::MenuSpec menu;
    Add(menu, sigsrcmenu::kSwitchChild, "切换");
    return menu;
}

int SourceOrdinal(uint32_t sourceId)
{
    // Worked example: id 203 gives 2*4 + 3 + 1 = 12; id 0 gives 1.
    return int(sourceId / 100 * 4 + sourceId % 100 + 1);
}

std::optional<size_t> InsertAfter(const std::vector<int32_t>& siblingIds, int32_t newId)
{
    std::optional<size_t> after;
    // Trace: siblings {1,3,3,7} with new id 5. Ids 1, 3 and 3 are below 5, and ">=" lets the later
    // 3 win, so the result is index 2. A new id 0 finds nothing and goes first. An equal id is
    // never a candidate.
    for (size_t i = 0; i < siblingIds.size(); ++i) {
        if (siblingIds[i] < newId && (!after || siblingIds[i] >= siblingIds[*after]))
            after = i;
    }
    return after;
}

void QueueTypeFollowUp(CQelProcessor& processor)
{
    // Read before the branch, but only the side-by-side path uses it.
    const uint32_t resolutionId = processor.records().GetOutputResolutionId();
    // The side-by-side model names its outputs where the link's own slot
    // discovery takes the first two it holds.
    if (ModelRowOf(processor.GetKind()).sideBySide) {
        // Timing is queued only for a known, held output resolution. Either way, the side-by-side
        // model never gets a slot discovery request.
        if (resolutionId != kNoId && processor.records().HasResolutionId(resolutionId))
            QueueSideOutputTiming(processor);
        return;
    }
    // Every model other than the side-by-side one gets slot discovery.
    processor.requests().RequestSlotDiscovery();
}

ResetReport ClassifyResetReport(int position, int total)
{
    // With total 10: position 3 is Progress, 10 is Done, and 11 (or anything higher) is Failed.
    if (position < total)
        return ResetReport::Progress;
    return position == total ? ResetReport::Done : ResetReport::Failed;
}
