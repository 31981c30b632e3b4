/*
 * Shows every processor, its inputs and their child sources as a tree, with a side map `nodes_`
 * from each tree item to its SigSrcNodeInfo (kind, processor id, id) that every lookup, drawing
 * step and menu goes through. The tree control hands row painting and right-click releases to the
 * page. Event signals connected in the constructor add, remove or refresh nodes, and right-click
 * menus send the chosen entry to dialogs, main-frame commands or processor requests. A reset
 * starts a job with `receiver_`; its reports are posted to the UI thread, which updates or closes
 * the progress window.
 */
#include "frame/sig_src_sub_wnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <utility>

#include "context/context.h"
#include "core/event_signals.h"
#include "core/events.h"
#include "dialogs/dialog_support.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/edid_dlg.h"
#include "dialogs/init_processor_dlg.h"
#include "dialogs/led_wall_wizard.h"
#include "dialogs/link_settings.h"
#include "dialogs/name_dlg.h"
#include "dialogs/obbk_color_dlg.h"
#include "dialogs/password_dlg.h"
#include "dialogs/preset_slot_dlg.h"
#include "dialogs/pro_datetime_dlg.h"
#include "dialogs/progress_dlg.h"
#include "dialogs/sig_src_dlg.h"
#include "dialogs/test_output_dlg.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "model/processor.h"
#include "model/processor_jobs.h"
#include "model/processor_manager.h"
#include "model/processor_requests.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "platform/ui/modal.h"
#include "platform/ui/post_to_ui.h"
#include "uikit/ui_resource_cache.h"

namespace {

// A processor's stored type reply must start with this before OnGetProType queues the follow-up
// and may drop stale inputs.
constexpr char kTypeReplyPrefix[] = "GP TYPE";
// Queued to a processor as soon as its link reports connected; the command ends in CR LF.
constexpr char kTypeQuery[] = "GP TYPE 0\r\n";
// Where the progress window shows, from the main window's top-left corner.
constexpr QPoint kProgressOffset(277, 98);
// Width and height of the progress window that ResetProcessor places.
constexpr QSize kProgressSize(700, 50);
// The expand box is a 10-pixel square placed 10 pixels past the row's indent and 6 below its top,
// and the text starts 4 pixels after it. At level 1 the box spans x 29..38 (19 + 10, and QRect's
// right edge is left + 9), so the text starts at 43.
constexpr int kBoxSize = 10;
constexpr int kBoxLeft = 10;
constexpr int kBoxTop = 6;
constexpr int kTextGap = 4;
// Background of the selected row; every other row is filled white.
constexpr ui::ColorRef kSelectedBack = ui::rgb(0x33, 0x99, 0xFF);
// Input and child rows use the first colour when their looked-up source IsJoined. They use the
// second when it is not joined or cannot be found.
constexpr ui::ColorRef kJoinedText = ui::rgb(0, 0xFF, 0);
constexpr ui::ColorRef kUnjoinedText = ui::rgb(0xFF, 0, 0);
// Asked before a reset, shown after a Done report, and shown when the job is refused or its report
// is neither progress nor done.
constexpr char kResetAsk[] = "您确定要对处理器进行复位操作吗？";
constexpr char kResetDone[] = "处理器复位完毕！";
constexpr char kResetFailed[] = "处理器复位失败，请重试!";

// Null when the manager has no processor with this id; every caller checks before use.
std::shared_ptr<CQelProcessor> ProcessorById(uint32_t id)
{
    return CQelContext::GetProMan()->FindById(id);
}

// 0 for top-level processor rows, 1 for inputs, 2 for child sources; DrawTreeItem uses it for the
// indent and to choose between black and the joined colours.
int Level(const QTreeWidgetItem* item)
{
    int level = 0;
    for (auto* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

} // namespace

// ---- CSigSrcTreeCtrl

CSigSrcTreeCtrl::CSigSrcTreeCtrl(CUiSigSrcSubWnd& page) : QTreeWidget(&page), page_(page)
{
    // The tree's id is stored as decimal text in the object name.
    setObjectName(QString::number(CUiSigSrcSubWnd::kTreeId));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    // Must stay equal to the indent DrawTreeItem uses to place its own box.
    setIndentation(kLevelIndent);
    setUniformRowHeights(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height is not set here: AddNode gives every item a kRowHeight size hint.
    setFont(GetUiFont12());
    // Right clicks come as plain mouse events, handled on release.
    setContextMenuPolicy(Qt::PreventContextMenu);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
}

// Paints across the viewport's full width instead of the column rect, so the selection fill spans
// the row. drawBranches is empty, so the page's box replaces Qt's branch markers.
void CSigSrcTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (QTreeWidgetItem* item = itemFromIndex(index))
        page_.DrawTreeItem(*painter, item, QRect(0, option.rect.top(), viewport()->width(), option.rect.height()));
}

void CSigSrcTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    // A right press is swallowed, so the base class never moves the selection on press; the
    // release handler reports the click instead.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CSigSrcTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        // OnTreeRClick maps this screen point back into viewport coordinates to find the item.
        emit rightClicked(event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

// ---- CUiSigSrcSubWnd

CUiSigSrcSubWnd::CUiSigSrcSubWnd(QWidget* parent) : CUiCtrlBarSubWnd(parent)
{
    // Wraps the page as the reset job's receiver; the destructor revokes it before anything else
    // goes.
    receiver_ = CReceiverHandle<IResetProgress>::Make(this);
    tree_ = new CSigSrcTreeCtrl(*this);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
    connect(tree_, &CSigSrcTreeCtrl::rightClicked, this, &CUiSigSrcSubWnd::OnTreeRClick);
    // Fills the tree from the manager's current state; later changes arrive through the signals
    // connected below.
    RebuildTree();

    // Each one is a scoped_connection, so clearing `connections_` disconnects it.
    connections_.emplace_back(CQelEvtSignals::ConnectGetProType([this](const auto& e) { OnGetProType(e); }));
    connections_.emplace_back(CQelEvtSignals::ConnectNetConnect([this](const auto& e) { OnNetConnect(e); }));
    connections_.emplace_back(CQelEvtSignals::ConnectSigSrcAdded(
        [this](const CSigSrcAddedEvent& e) { OnSigSrcAdded(e.processorId, e.sourceId); }));
    connections_.emplace_back(CQelEvtSignals::ConnectSigSrcRemoved(
        [this](const CSigSrcRemovedEvent& e) { OnSigSrcRemoved(e.processorId, e.sourceId); }));
    // The third flag also lets child rows with the id match; the fourth keeps refreshing past the
    // first match.
    connections_.emplace_back(CQelEvtSignals::ConnectSigSrcUpdate(
        [this](const CSigSrcUpdateEvent& e) { UpdateEntriesOf(e.processorId, e.sourceId, false, false); }));
    connections_.emplace_back(CQelEvtSignals::ConnectSigSrcJoinChanged(
        [this](const CSigSrcJoinChangedEvent& e) { UpdateEntriesOf(e.processorId, e.sourceId, true, false); }));
    connections_.emplace_back(CQelEvtSignals::ConnectSigSrcResolutionChanged(
        [this](const CSigSrcResolutionChangedEvent& e) { UpdateEntriesOf(e.processorId, e.sourceId, false, true); }));
    connections_.emplace_back(CQelEvtSignals::ConnectSigSrcChildChanged(
        [this](const CSigSrcChildChangedEvent& e) { UpdateEntriesOf(e.processorId, e.sourceId, false, true); }));

    // Created once, hidden, and reused by every reset.
    progress_ = new CDlgProgress(this);
    progress_->hide();
}

CUiSigSrcSubWnd::~CUiSigSrcSubWnd()
{
    // A report under way finishes first; none comes after.
    receiver_->Revoke();
    connections_.clear();
    // The tree goes while the node table it reports to still stands.
    tree_->blockSignals(true);
    // Blocking signals keeps currentItemChanged from reaching OnTreeSelChanged while the tree is
    // torn down.
    delete tree_;
}

void CUiSigSrcSubWnd::RecalcLayout()
{
    CUiCtrlBarSubWnd::RecalcLayout();
    const Rect& r = InnerRect();
    // InnerRect holds edges, so a rect from 10 to 210 gives a width of 200.
    tree_->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// ---- Building the tree

QTreeWidgetItem* CUiSigSrcSubWnd::AddNode(QTreeWidgetItem* parent, int index, const QString& text,
                                          const SigSrcNodeInfo& info)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setSizeHint(0, QSize(0, CSigSrcTreeCtrl::kRowHeight));
    // No parent makes a top-level row, a negative index appends, and any other index inserts at
    // that position.
    if (!parent)
        tree_->addTopLevelItem(item);
    else if (index < 0)
        parent->addChild(item);
    else
        parent->insertChild(index, item);
    // Every item gets an entry here; RemoveNode must erase it again or a dangling key stays in the
    // map.
    nodes_[item] = info;
    return item;
}

void CUiSigSrcSubWnd::AddInputNode(QTreeWidgetItem* processorNode, int index, const CQelProcessor& processor,
                                   const CQelSigSrc& source)
{
    const uint32_t proId = processor.GetId();
    // The input row starts with empty text, and UpdateSourceText fills it once its children exist.
    // Child rows keep the name given at creation.
    QTreeWidgetItem* input =
        AddNode(processorNode, index, QString(), {kNodeInput, proId, static_cast<int32_t>(source.GetId())});
    for (const auto& child : source.GetChildren())
        AddNode(input, -1, QString::fromStdString(child->GetName()),
                {kNodeChild, proId, static_cast<int32_t>(child->GetId())});
    UpdateSourceText(input);
}

void CUiSigSrcSubWnd::RebuildTree()
{
    // currentItemChanged stays silent during the clear and rebuild; OnTreeSelChanged is called
    // once by hand at the end instead.
    const QSignalBlocker blocker(tree_);
    tree_->clear();
    nodes_.clear();
    // Recorded statuses go along with the nodes, since every processor row is recreated showing
    // Disconnected.
    statuses_.clear();
    QTreeWidgetItem* select = nullptr;
    for (const auto& processor : CQelContext::GetProMan()->GetProcessors()) {
        QTreeWidgetItem* node = AddNode(nullptr, -1, ProcessorNodeText(*processor, LinkStatus::Disconnected),
                                        {kNodeProcessor, processor->GetId(), -1});
        for (const auto& source : processor->GetSigSrcs())
            AddInputNode(node, -1, *processor, *source);
        node->setExpanded(true);
        // The first input of the last processor that has any inputs becomes the selection. With no
        // inputs anywhere, nothing is selected and the context is left alone.
        if (node->childCount() > 0)
            select = node->child(0);
    }
    if (select) {
        tree_->setCurrentItem(select);
        OnTreeSelChanged();
    }
}

void CUiSigSrcSubWnd::RemoveNode(QTreeWidgetItem* item)
{
    // An iterative walk erases every descendant's entry before the item is deleted, since deleting
    // it also deletes its children.
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        QTreeWidgetItem* node = stack.back();
        stack.pop_back();
        nodes_.erase(node);
        for (int i = 0; i < node->childCount(); ++i)
            stack.push_back(node->child(i));
    }
    delete item;
}

const SigSrcNodeInfo* CUiSigSrcSubWnd::FindNodeInfo(QTreeWidgetItem* item) const
{
    const auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : &it->second;
}

QTreeWidgetItem* CUiSigSrcSubWnd::FindProcessorNode(uint32_t processorId) const
{
    // The map is keyed by item pointer, so a lookup by id scans every node.
    for (const auto& [item, info] : nodes_)
        if (info.kind == kNodeProcessor && info.proId == processorId)
            return item;
    return nullptr;
}

QTreeWidgetItem* CUiSigSrcSubWnd::FindInputNode(uint32_t processorId, int32_t sourceId) const
{
    for (const auto& [item, info] : nodes_)
        if (info.kind == kNodeInput && info.proId == processorId && info.id == sourceId)
            return item;
    return nullptr;
}

void CUiSigSrcSubWnd::UpdateSourceText(QTreeWidgetItem* item)
{
    const SigSrcNodeInfo* info = FindNodeInfo(item);
    if (!info)
        return;
    // A child row has no text of its own to refresh, so it refreshes its parent input instead.
    // Processor rows are skipped.
    if (info->kind == kNodeChild) {
        if (item->parent() && FindNodeInfo(item->parent()))
            UpdateSourceText(item->parent());
        return;
    }
    if (info->kind != kNodeInput)
        return;
    const auto processor = ProcessorById(info->proId);
    if (!processor)
        return;
    // When InputNodeText yields nothing, the row keeps its old text.
    if (const auto text = InputNodeText(*processor, uint32_t(info->id)))
        item->setText(0, *text);
    // The colour follows the source's signal, not the text: an unchanged
    // text repaints nothing by itself.
    tree_->viewport()->update(tree_->visualItemRect(item));
}

bool CUiSigSrcSubWnd::SetProcessorStatus(const CQelProcessor& processor, LinkStatus status)
{
    QTreeWidgetItem* node = FindProcessorNode(processor.GetId());
    if (!node)
        return false;
    node->setText(0, ProcessorNodeText(processor, status));
    // The new status is stored and the old one returned; operator[] inserts a missing entry first.
    // Going from Connected to UnknownModel returns true, and UnknownModel a second time returns
    // false.
    return std::exchange(statuses_[processor.GetId()], status) != status;
}

// ---- Selection and events

void CUiSigSrcSubWnd::OnTreeSelChanged()
{
    const SigSrcNodeInfo* info = FindNodeInfo(tree_->currentItem());
    if (!info)
        return;
    // Only an input row passes its id; processor and child rows select just the processor, with
    // -1.
    CQelContext::SetSelSigSrc(int(info->proId), info->kind == kNodeInput ? info->id : -1);
}

void CUiSigSrcSubWnd::OnNetConnect(const CNetConnectEvent& event)
{
    const auto processor = CQelContext::GetProMan()->FindByChannel(event.channelId);
    if (!processor)
        return;
    if (event.state == CNetConnectEvent::kConnected)
        processor->QueueCommand(kTypeQuery);
    // A link state with no matching status leaves the row's status as it is.
    if (const auto status = StatusOfLinkState(event.state))
        SetProcessorStatus(*processor, *status);
    // Refreshes every input row of every processor, working on a snapshot so changes to `nodes_`
    // cannot disturb the loop.
    for (const auto& entry : std::vector(nodes_.begin(), nodes_.end()))
        UpdateSourceText(entry.first);
}

void CUiSigSrcSubWnd::OnGetProType(const CGetProTypeEvent& event)
{
    const auto processor = ProcessorById(uint32_t(event.processorId));
    if (!processor)
        return;
    if (processor->settings().GetTypeReplyText().starts_with(kTypeReplyPrefix)) {
        QueueTypeFollowUp(*processor);
        // A processor of another kind than the file said: the inputs shown
        // are not its own.
        if (processor->settings().IsModified()) {
            // Iterates over a snapshot because removing sources may lead to nodes leaving
            // `nodes_`.
            for (const auto& [item, info] : std::vector(nodes_.begin(), nodes_.end()))
                if (info.kind == kNodeInput && info.proId == processor->GetId())
                    processor->RemoveSigSrc(uint32_t(info.id));
            // Cleared so a later type reply removes nothing more.
            processor->settings().SetModified(false);
        }
    }
    // Told once a link, when the node first shows it.
    if (const auto message = UnknownModelMessage(*processor)) {
        // Returns before Connected can be set, so the row keeps the unknown-model status.
        if (SetProcessorStatus(*processor, LinkStatus::UnknownModel))
            ui::inform(this, *message);
        return;
    }
    SetProcessorStatus(*processor, LinkStatus::Connected);
}

void CUiSigSrcSubWnd::OnSigSrcAdded(int32_t processorId, int32_t sourceId)
{
    QTreeWidgetItem* node = FindProcessorNode(uint32_t(processorId));
    const auto processor = ProcessorById(uint32_t(processorId));
    const auto source = processor ? processor->GetSigSrc(uint32_t(sourceId)) : nullptr;
    if (!node || !source)
        return;
    std::vector<int32_t> siblings;
    for (int i = 0; i < node->childCount(); ++i) {
        const SigSrcNodeInfo* info = FindNodeInfo(node->child(i));
        // One entry per row under the processor, in order; non-input rows count as INT32_MAX.
        siblings.push_back(info && info->kind == kNodeInput ? info->id : INT32_MAX);
    }
    const auto after = InsertAfter(siblings, sourceId);
    // If InsertAfter gives position 1, the new row goes in at index 2; with no result it goes
    // first.
    AddInputNode(node, after ? int(*after) + 1 : 0, *processor, *source);
    node->setExpanded(true);
}

void CUiSigSrcSubWnd::OnSigSrcRemoved(int32_t processorId, int32_t sourceId)
{
    // Its child rows go with it through RemoveNode.
    if (QTreeWidgetItem* item = FindInputNode(uint32_t(processorId), sourceId))
        RemoveNode(item);
}

void CUiSigSrcSubWnd::UpdateEntriesOf(int32_t processorId, int32_t id, bool withChildren, bool all)
{
    // With `all` false the scan stops at the first match in map order, which is pointer order.
    std::vector<QTreeWidgetItem*> matches;
    for (const auto& [item, info] : nodes_) {
        const bool kindMatches = info.kind == kNodeInput || (withChildren && info.kind == kNodeChild);
        if (kindMatches && info.proId == uint32_t(processorId) && info.id == id) {
            matches.push_back(item);
            if (!all)
                break;
        }
    }
    for (QTreeWidgetItem* item : matches)
        UpdateSourceText(item);
}

// ---- Drawing

void CUiSigSrcSubWnd::DrawTreeItem(QPainter& p, QTreeWidgetItem* item, const QRect& row) const
{
    const SigSrcNodeInfo* info = FindNodeInfo(item);
    const int level = Level(item);
    const QRect box(row.left() + CSigSrcTreeCtrl::kLevelIndent * level + kBoxLeft, row.top() + kBoxTop, kBoxSize,
                    kBoxSize);
    p.fillRect(row, ui::toQColor(item->isSelected() ? kSelectedBack : ui::rgb(255, 255, 255)));
    // Only rows with children get a box: a horizontal bar always, plus a vertical one when
    // collapsed.
    if (item->childCount() > 0) {
        p.fillRect(box, Qt::white);
        p.setPen(QPen(Qt::black, 1));
        const int midY = box.top() + kBoxSize / 2;
        const int midX = box.left() + kBoxSize / 2;
        p.drawLine(box.left(), midY, box.right(), midY);
        if (!item->isExpanded())
            p.drawLine(midX, box.top(), midX, box.bottom());
    }
    // Rows missing from `nodes_` get only the background and box, with no text.
    if (!info)
        return;
    const auto processor = ProcessorById(info->proId);
    if (!processor)
        return;
    ui::ColorRef colour = ui::rgb(0, 0, 0);
    // Processor rows are drawn black; deeper rows are coloured by the source found under the
    // node's id.
    if (level > 0) {
        const auto source = processor->GetSigSrc(uint32_t(info->id));
        colour = source && source->IsJoined() ? kJoinedText : kUnjoinedText;
    }
    p.setPen(ui::toQColor(colour));
    p.setFont(GetUiFont12());
    const QRect text(box.right() + 1 + kTextGap, row.top(), row.right() - box.right() - kTextGap, row.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text(0));
}

// ---- Menus

QWidget* CUiSigSrcSubWnd::MainFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<CMainFrame*>(w))
            return w;
    // Falls back to the top-level window; FrameCommand's cast then fails and it returns false.
    return window();
}

bool CUiSigSrcSubWnd::FrameCommand(int id) const
{
    auto* frame = qobject_cast<CMainFrame*>(MainFrame());
    // False when there is no main frame or the frame does not handle the command.
    return frame && frame->OnCommand(id);
}

void CUiSigSrcSubWnd::OnTreeRClick(const QPoint& global)
{
    QTreeWidgetItem* item = tree_->itemAt(tree_->viewport()->mapFromGlobal(global));
    if (!item)
        return;
    tree_->setFocus();
    // Making the clicked row current also updates the context selection, through
    // currentItemChanged.
    tree_->setCurrentItem(item);
    const SigSrcNodeInfo* found = FindNodeInfo(item);
    if (!found)
        return;
    // Copies: the node may go while a dialog of the menu is open.
    const SigSrcNodeInfo info = *found;
    const auto processor = ProcessorById(info.proId);
    if (!processor)
        return;
    // Becomes null if the page is deleted while the menu is open; the chosen entry is acted on
    // only if the page still exists.
    QPointer<CUiSigSrcSubWnd> self(this);
    switch (info.kind) {
    case kNodeProcessor: {
        // A result of 0 means no entry was chosen.
        const int chosen = ui::popupMenu(this, ProcessorMenu(*processor, CMainFrame::GetAppType()), global);
        if (self && chosen)
            OnProcessorMenu(chosen, info);
        break;
    }
    case kNodeInput: {
        const auto source = processor->GetSigSrc(uint32_t(info.id));
        if (!source)
            return;
        const int chosen = ui::popupMenu(this, InputMenu(*processor, *source, CMainFrame::GetAppType()), global);
        if (self && chosen)
            OnInputMenu(chosen, info);
        break;
    }
    default: {
        // The parent input's info is copied before the menu, because its node may go meanwhile.
        // kSwitchChild is the only entry acted on.
        const SigSrcNodeInfo* parent = item->parent() ? FindNodeInfo(item->parent()) : nullptr;
        const std::optional<SigSrcNodeInfo> parentInfo = parent ? std::optional(*parent) : std::nullopt;
        const int chosen = ui::popupMenu(this, ChildMenu(), global);
        if (self && chosen == sigsrcmenu::kSwitchChild && parentInfo)
            OnChildMenu(info, *parentInfo);
        break;
    }
    }
}

void CUiSigSrcSubWnd::OnProcessorMenu(int chosen, const SigSrcNodeInfo& info)
{
    using namespace sigsrcmenu;
    const auto processor = ProcessorById(info.proId);
    if (!processor)
        return;
    switch (chosen) {
    case kTcpConnect: FrameCommand(cmd::kConnectTcp); break;
    case kSerialConnect: FrameCommand(cmd::kConnectSerial); break;
    case kDisconnect: FrameCommand(cmd::kDisconnect); break;
    case kSettings: FrameCommand(cmd::kSetProcessor); break;
    case kInitialise:
        // Initialising asks for the password here; a reset asks inside ResetProcessor.
        if (AskOperationPassword(this))
            RunInitProcessorDlg(this, processor);
        break;
    case kWallSetup: RunWallSetup(this, processor); break;
    case kReset: ResetProcessor(processor); break;
    // SetProcessorClock acts on SelectedProcessor() rather than on the processor in `info`.
    case kClock: SetProcessorClock(); break;
    case kTestOutput: RunTestOutput(this); break;
    case kSavedPlans: {
        C4H1ShortcutKeysReadPlanDlg dialog(this);
        dialog.DoModal();
        break;
    }
    case kBoardColour: {
        CDlgSetOBBKColor dialog(this);
        dialog.DoModal();
        break;
    }
    default: break;
    }
}

void CUiSigSrcSubWnd::OnInputMenu(int chosen, const SigSrcNodeInfo& info)
{
    const auto processor = ProcessorById(info.proId);
    // Checked again because the source may have been removed while the menu was open.
    if (!processor || !processor->GetSigSrc(uint32_t(info.id)))
        return;
    switch (chosen) {
    case sigsrcmenu::kRename: RenameSource(processor, info); break;
    case sigsrcmenu::kEdid: RunSetEdid(this, processor, uint32_t(info.id)); break;
    case sigsrcmenu::kInputParameters: RunSetSigSrc(this, processor->GetSigSrc(uint32_t(info.id))); break;
    default: break;
    }
}

void CUiSigSrcSubWnd::OnChildMenu(const SigSrcNodeInfo& info, const SigSrcNodeInfo& parentInfo)
{
    const auto processor = ProcessorById(info.proId);
    const auto source = processor ? processor->GetSigSrc(uint32_t(parentInfo.id)) : nullptr;
    const auto child = source ? source->GetChild(uint32_t(info.id)) : nullptr;
    if (!child)
        return;
    // The model picks the child first and the input row is refreshed. Then the device is sent the
    // child's routing id and asked for its status.
    source->SelectChild(child->GetId());
    if (QTreeWidgetItem* node = FindInputNode(parentInfo.proId, parentInfo.id))
        UpdateSourceText(node);
    processor->requests().SetInputRouting(source->GetId(), int(child->GetRoutingId()));
    processor->jobs().StatusQueryRequest();
}

void CUiSigSrcSubWnd::RenameSource(const std::shared_ptr<CQelProcessor>& processor, const SigSrcNodeInfo& info)
{
    const auto source = processor->GetSigSrc(uint32_t(info.id));
    if (!source)
        return;
    CNameDlg dialog(this);
    dialog.m_strCaption = QStringLiteral("重新命名信号源");
    dialog.m_strPrompt = Tr("信号源名称:");
    dialog.m_strName = QString::fromStdString(source->GetName());
    // The mark shows the source's ordinal, not its raw id.
    dialog.m_strMark = QString::number(SourceOrdinal(source->GetId()));
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // Cancelling returns above and leaves the name unchanged.
    processor->SaveSigSrcsToPro(dialog.GetName().toStdString(), source->GetId());
    if (QTreeWidgetItem* node = FindInputNode(info.proId, info.id))
        UpdateSourceText(node);
}

void CUiSigSrcSubWnd::SetProcessorClock()
{
    CProDatetimeSettingDlg dialog(this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The processor is looked up only after the dialog closes.
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    if (!processor->IsConnected()) {
        ui::inform(this, Tr(dlgtext::kNotConnected));
        return;
    }
    // The fields start at zero and are then filled by GetSelectedTime.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    dialog.GetSelectedTime(year, month, day, hour, minute, second);
    processor->jobs().SetClockRequest(year, month, day, hour, minute, second);
}

// ---- Reset

void CUiSigSrcSubWnd::ResetProcessor(const std::shared_ptr<CQelProcessor>& processor)
{
    // The order is password, link check and confirmation; the window shows only after all three
    // pass.
    if (!AskOperationPassword(this))
        return;
    if (!processor->IsConnected()) {
        ui::inform(this, Tr(dlgtext::kNotConnected));
        return;
    }
    if (!ui::askYesNo(this, Tr(kResetAsk)))
        return;
    // Zeroed so the window does not show the previous run's counters.
    progress_->SetCounters(0, 0, 0, 0);
    // A frame at (100, 50) puts the window at (377, 148), 700 by 50.
    const QPoint origin = MainFrame()->frameGeometry().topLeft() + kProgressOffset;
    progress_->setGeometry(QRect(origin, kProgressSize));
    progress_->show();
    progress_->raise();
    // A busy processor refuses the job, and then no report would ever
    // close the window.
    if (processor->jobs().StartReset(receiver_) != 0) {
        progress_->hide();
        ui::inform(this, Tr(kResetFailed));
    }
}

void CUiSigSrcSubWnd::OnProgress(int step, int steps, int sub, int subs)
{
    // The values travel with the call: the job thread shares nothing with
    // the page.
    ui::postToUi(this, [this, step, steps, sub, subs] { OnResetFinished(step, steps, sub, subs); });
}

void CUiSigSrcSubWnd::OnResetFinished(int position, int total, int a, int b)
{
    // Progress reports only update the counters. Any other report reopens the link of
    // SelectedProcessor(), closes the window and shows the done or failed message.
    const ResetReport report = ClassifyResetReport(position, total);
    if (report == ResetReport::Progress) {
        progress_->SetCounters(position, total, a, b);
        progress_->update();
        return;
    }
    if (const auto processor = SelectedProcessor())
        ReopenLink(*processor);
    progress_->hide();
    ui::inform(this, Tr(report == ResetReport::Done ? kResetDone : kResetFailed));
}
