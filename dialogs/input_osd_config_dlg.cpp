/*
 * Edits a processor's per-input OSD items: caption position and colours, logo picture, time
 * overlay and source names. OnInitDialog copies the processor's items into items_, fills in each
 * input's size and lists the items. Selecting a row first writes the previous row's values_ back
 * into its item (KeepEdits), then loads the new item into values_ and the controls. Most edits go
 * out at once through PushItem, SendTimeOverlay or a queued colour command. Send-all and
 * store-to-processor run as jobs whose reports are posted to the UI thread, and jobState_ disables
 * editing and blocks closing until they end.
 */
#include "dialogs/input_osd_config_dlg.h"

#include "corlane/fstr.h"
#include "dialogs/dialog_support.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/field_check.h"
#include "dialogs/input_osd_controls.h"
#include "dialogs/osd_config_dlg.h"
#include "dialogs/osd_name_file.h"
#include "model/input_osd.h"
#include "model/model_log.h"
#include "model/processor_jobs.h"
#include "model/processor_settings.h"
#include "plan/osd_picture.h"
#include "platform/ui/modal.h"
#include "platform/ui/post_to_ui.h"
#include "platform/ui/rect_convert.h"
#include "uikit/movable_wnd.h"
#include "uikit/static_color_wnd.h"
#include "views/view_manager.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace inputosd;

namespace {

constexpr char kTitle[] = "输入源台标设置(%1*%2)";
constexpr char kSendFailed[] = "发送台标失败，请重试!";
constexpr char kStoreFailed[] = "保存台标失败，请重试!";
constexpr char kStoreDone[] = "保存台标完毕!";
// OsdName.pro keeps names in code page 936, which cannot hold every name.
constexpr char kNameNotStorable[] = "信号源名称含有无法保存的字符，请修改!";
constexpr char kNameNotSaved[] = "信号源名称已发送，但未能保存到文件!";
constexpr char kNameNotKept[] = "信号源名称未能保存到文件!";

} // namespace

// The handles let jobs report into this dialog, and the destructor revokes them.
CInputOSDConfigDlg::CInputOSDConfigDlg(QWidget* parent)
    : CModalDialog(parent), sendingHandle_(CReceiverHandle<IIOSDSendingProgress>::Make(this)),
      savingHandle_(CReceiverHandle<IOSDSavingProgress>::Make(this))
{
    BuildControls();
}

CInputOSDConfigDlg::~CInputOSDConfigDlg()
{
    // A report under way finishes first; none starts afterwards.
    sendingHandle_->Revoke();
    savingHandle_->Revoke();
}

void CInputOSDConfigDlg::SetProcessor(std::shared_ptr<CQelProcessor> processor)
{
    processor_ = std::move(processor);
}

QWidget* CInputOSDConfigDlg::Control(int id) const
{
    // The two buttons are named directly; every other control is found by an object name equal to
    // its decimal id.
    if (id == 1)
        return ok_;
    if (id == 2)
        return cancel_;
    return findChild<QWidget*>(QString::number(id));
}

Rect CInputOSDConfigDlg::MonitorRect() const
{
    // Origin at 0,0: preview rectangles and preview moves are in the monitor's own coordinates.
    return Rect{0, 0, monitor_->width(), monitor_->height()};
}

// ---- Opening and the item list ---------------------------------------------

void CInputOSDConfigDlg::OnInitDialog()
{
    items_.clear();
    if (processor_)
        processor_->GetInputOsd().CopyItems(items_);
    names_ = ReadOsdNames();
    for (auto& item : items_) {
        const Resolution size = processor_ ? InputSize(*processor_, item->input, item->item) : kDefaultInput;
        item->inputWidth = size.width;
        item->inputHeight = size.height;
        item->inputRate = size.rate;
    }

    const auto [across, down] = TitleSize(processor_ ? processor_->GetKind() : 0);
    setWindowTitle(Tr(kTitle).arg(across).arg(down));
    LayOutForObm(processor_ && processor_->settings().GetObm() == 1);

    // While the rows are added, OnSelectItem returns at once, so filling the list selects nothing.
    loading_ = true;
    list_->clear();
    for (size_t row = 0; row < items_.size(); ++row) {
        auto* line = new QListWidgetItem(LineText(int(row)), list_);
        line->setData(Qt::UserRole, ItemKey(items_[row]->input, items_[row]->item));
    }
    loading_ = false;
    // selected_ is reset before row 0 is chosen, so a KeepEdits run by that selection finds no
    // item to overwrite.
    selected_ = -1;
    SetJobState(kIdle);
    if (!items_.empty())
        list_->setCurrentRow(0);
}

QString CInputOSDConfigDlg::LineText(int row) const
{
    const auto& item = *items_[size_t(row)];
    const int slot = SlotIndex(item.input, item.item);
    // An item with no slot shows a single space after its label.
    const std::string name = slot >= 0 ? names_[size_t(slot)] : std::string(" ");
    return QString::fromStdString(SlotLabel(item.input, item.item) + name);
}

std::shared_ptr<tagOSD_DATA_EX2_S> CInputOSDConfigDlg::Selected() const
{
    if (selected_ < 0 || size_t(selected_) >= items_.size())
        return nullptr;
    return items_[size_t(selected_)];
}

void CInputOSDConfigDlg::OnSelectItem(int row)
{
    if (loading_)
        return;
    // Must come before selected_ changes, so the old row's values_ go into the old item and not
    // the new one.
    KeepEdits();
    if (row < 0 || size_t(row) >= items_.size())
        return;
    selected_ = row;
    values_ = ValuesOf(*items_[size_t(row)]);
    LoadControls();
}

void CInputOSDConfigDlg::OnItemDoubleClicked()
{
    const int slot = SelectedSlot();
    if (slot >= 0)
        nameEdit_->setText(QString::fromStdString(names_[size_t(slot)]));
}

void CInputOSDConfigDlg::KeepEdits()
{
    // Replaces the pointer with a new item built from values_ over the old one. A pointer taken
    // before this keeps the old values, which is why PushItem and the send handlers call
    // Selected() only after KeepEdits.
    if (const auto item = Selected())
        items_[size_t(selected_)] = std::make_shared<tagOSD_DATA_EX2_S>(BuildItem(values_, *item));
}

void CInputOSDConfigDlg::LoadControls()
{
    // Every setText and setChecked below runs under loading_, so the edit handlers do not take
    // them as edits.
    loading_ = true;
    const auto numbers = FieldNumbers();
    for (size_t e = 0; e < numbers.size(); ++e)
        edits_[e]->setText(QString::number(numbers[e]));
    (values_.shown ? shownRadio_ : hiddenRadio_)->setChecked(true);
    transparent_->setChecked(values_.transparent != 0);
    timeRadios_[size_t(TimeRadioOfMode(values_.timeMode))]->setChecked(true);
    // Three font radios: a size outside 0..2 checks the nearest end, so 5 checks the third radio.
    fontRadios_[size_t(std::clamp(values_.fontSize, 0, 2))]->setChecked(true);
    loading_ = false;
    ShowSwatches();
    LoadPreviews();
}

std::array<int, CInputOSDConfigDlg::kEditCount> CInputOSDConfigDlg::FieldNumbers() const
{
    return {values_.top,
            values_.left,
            RedOf(values_.captionColour),
            GreenOf(values_.captionColour),
            BlueOf(values_.captionColour),
            RedOf(values_.backColour),
            GreenOf(values_.backColour),
            BlueOf(values_.backColour),
            values_.timeTop,
            values_.timeLeft,
            values_.timeWidth,
            values_.timeHeight};
}

void CInputOSDConfigDlg::ShowSwatches()
{
    captionSwatch_->color = ui::ColorRef(values_.captionColour);
    backSwatch_->color = ui::ColorRef(values_.backColour);
    captionSwatch_->update();
    backSwatch_->update();
    logoPreview_->picture = values_.logo.bitmap;
    // An empty bitmap turns the logo preview off.
    logoPreview_->pictureOn = !values_.logo.bitmap.empty();
    logoPreview_->update();
}

void CInputOSDConfigDlg::LoadPreviews()
{
    const auto item = Selected();
    if (!item)
        return;
    // Built only for placing the previews; items_ is not changed here.
    const tagOSD_DATA_EX2_S shown = BuildItem(values_, *item);
    const Rect monitor = MonitorRect();
    const std::pair<CIOSDWnd*, Rect> places[] = {{captionPreview_, CaptionPreviewRect(monitor, shown)},
                                                 {timePreview_, TimePreviewRect(monitor, shown)}};
    for (const auto& [preview, rect] : places) {
        preview->notifyOn = false;
        preview->setGeometry(ui::toQRect(rect));
        preview->notifyOn = true;
    }
}

// ---- Edits -----------------------------------------------------------------

bool CInputOSDConfigDlg::Connected()
{
    // Tells the user when it returns false, so callers only need to return.
    if (processor_ && processor_->IsConnected())
        return true;
    ui::inform(this, Tr(dlgtext::kNotConnected));
    return false;
}

void CInputOSDConfigDlg::PushItem()
{
    KeepEdits();
    const auto item = Selected();
    if (!item || !Connected())
        return;
    processor_->jobs().SendOsdImageRequest(0, nullptr, std::make_shared<const tagOSD_DATA_EX_S>(StoredItemOf(*item)));
}

void CInputOSDConfigDlg::SendTimeOverlay()
{
    KeepEdits();
    const auto item = Selected();
    if (!item || !Connected())
        return;
    processor_->jobs().SetTimeOsdRequest(*item);
}

void CInputOSDConfigDlg::QueueCaptionColour()
{
    const auto item = Selected();
    // Unlike Connected, this stays silent when there is no link.
    if (!item || !processor_ || !processor_->IsConnected())
        return;
    // Input, item, then the colour as three two-digit hex bytes: red 255, green 0 and blue 16 give
    // 0xff0010.
    processor_->QueueCommand(qz::vok::fstr_format("I_F OSDWC %d %d 0x%02x%02x%02x\r\n", item->input, item->item,
                                                  RedOf(values_.captionColour), GreenOf(values_.captionColour),
                                                  BlueOf(values_.captionColour)));
}

void CInputOSDConfigDlg::OnShownChanged(bool shown)
{
    // An existing nonzero shown value is kept, otherwise 1 is used: shown 2 stays 2 when checked
    // again, and 0 becomes 1.
    values_.shown = shown ? (values_.shown ? values_.shown : 1) : 0;
    PushItem();
}

void CInputOSDConfigDlg::OnTransparentChanged(bool transparent)
{
    values_.transparent = transparent ? 1 : 0;
    PushItem();
}

void CInputOSDConfigDlg::OnEditChanged(Edit e)
{
    if (loading_ || !Selected())
        return;
    const NumberField& limits = kEdits[e];
    const FieldValue field = ReadField(edits_[size_t(e)]->text().toStdString(), 0, limits.max);
    // An emptied field sends nothing until a number is typed; left so, it
    // shows again what the item holds (ShowHeld).
    if (field.blank)
        return;
    // Refused: nothing is sent, and the field never shows a number the
    // item, its sends and its saves would not have.
    if (field.refused) {
        // The field is reset to the value the item already holds, not to the text that was typed.
        RefuseChange(this, edits_[size_t(e)], RangeMessage(0, limits.max), QString::number(FieldNumbers()[size_t(e)]));
        return;
    }
    const int v = field.value;
    // Each colour channel is repacked with the other two channels read back from the current
    // colour, so only the typed channel changes.
    auto& c = values_;
    switch (e) {
    case kTop: c.top = v; break;
    case kLeft: c.left = v; break;
    case kCaptionRed: c.captionColour = PackColour(v, GreenOf(c.captionColour), BlueOf(c.captionColour)); break;
    case kCaptionGreen: c.captionColour = PackColour(RedOf(c.captionColour), v, BlueOf(c.captionColour)); break;
    case kCaptionBlue: c.captionColour = PackColour(RedOf(c.captionColour), GreenOf(c.captionColour), v); break;
    case kBackRed: c.backColour = PackColour(v, GreenOf(c.backColour), BlueOf(c.backColour)); break;
    case kBackGreen: c.backColour = PackColour(RedOf(c.backColour), v, BlueOf(c.backColour)); break;
    case kBackBlue: c.backColour = PackColour(RedOf(c.backColour), GreenOf(c.backColour), v); break;
    case kTimeTop: c.timeTop = v; break;
    case kTimeLeft: c.timeLeft = v; break;
    case kTimeWidth: c.timeWidth = v; break;
    case kTimeHeight: c.timeHeight = v; break;
    default: break;
    }
    // Position edits move the preview and push the item. Caption colours also queue the colour
    // command, and back colours only push. The time fields go to the time overlay.
    switch (e) {
    case kTop:
    case kLeft:
        LoadPreviews();
        PushItem();
        break;
    case kCaptionRed:
    case kCaptionGreen:
    case kCaptionBlue:
        ShowSwatches();
        QueueCaptionColour();
        PushItem();
        break;
    case kBackRed:
    case kBackGreen:
    case kBackBlue:
        ShowSwatches();
        PushItem();
        break;
    default:
        LoadPreviews();
        SendTimeOverlay();
        break;
    }
}

void CInputOSDConfigDlg::ShowHeld(Edit e)
{
    const QString held = QString::number(FieldNumbers()[size_t(e)]);
    // An unchanged field is left alone; otherwise it is set under loading_, so the reset is not
    // taken as an edit.
    if (edits_[size_t(e)]->text() == held)
        return;
    loading_ = true;
    edits_[size_t(e)]->setText(held);
    loading_ = false;
}

void CInputOSDConfigDlg::OnSwatch(bool caption)
{
    if (!Selected())
        return;
    // A reference into values_, so the assignment below changes the chosen colour in place.
    int32_t& colour = caption ? values_.captionColour : values_.backColour;
    const auto chosen = ui::chooseColour(this, ui::ColorRef(colour));
    if (!chosen)
        return;
    // Only the low 24 bits, the three channels, are kept.
    colour = int32_t(*chosen & 0xFFFFFF);
    // Relies on red, green and blue being consecutive in Edit for both colours.
    const int first = caption ? kCaptionRed : kBackRed;
    loading_ = true;
    edits_[size_t(first)]->setText(QString::number(RedOf(colour)));
    edits_[size_t(first + 1)]->setText(QString::number(GreenOf(colour)));
    edits_[size_t(first + 2)]->setText(QString::number(BlueOf(colour)));
    loading_ = false;
    ShowSwatches();
    PushItem();
    if (caption)
        QueueCaptionColour();
}

void CInputOSDConfigDlg::OnLoadPicture()
{
    if (!Selected())
        return;
    const QString path = ChooseBitmapFile(this);
    if (path.isEmpty())
        return;
    // A nonzero result is a failure.
    if (OsdRecordFromPicture(values_.logo, path.toStdString()) != 0) {
        LogModelWarning("input OSD: the picture " + path.toStdString() + " could not be loaded; the logo is kept");
        ui::inform(this, Tr(dlgtext::kPictureFailed));
        return;
    }
    // Into the dialog's copy; the processor gets it with the next push.
    KeepEdits();
    ShowSwatches();
    LoadPreviews();
}

void CInputOSDConfigDlg::OnPreviewNotify(bool caption, const ui::Notify& n)
{
    const auto item = Selected();
    if (!item)
        return;
    const Rect m = MonitorRect();
    if (n.code == CSigSrcClipWnd::kMoved) {
        // Maps the monitor position to an input pixel using the item's input width and height.
        const int x = FromMonitor(n.p0, m.left, m.right - m.left, item->inputWidth);
        const int y = FromMonitor(n.p1, m.top, m.bottom - m.top, item->inputHeight);
        (caption ? values_.left : values_.timeLeft) = x;
        (caption ? values_.top : values_.timeTop) = y;
        loading_ = true;
        edits_[caption ? kLeft : kTimeLeft]->setText(QString::number(x));
        edits_[caption ? kTop : kTimeTop]->setText(QString::number(y));
        loading_ = false;
        // During a drag the move is only kept; nothing goes out until the drag ends.
        KeepEdits();
    } else if (n.code == CSigSrcClipWnd::kDragEnded) {
        caption ? PushItem() : SendTimeOverlay();
    }
}

// ---- Time overlay ----------------------------------------------------------

void CInputOSDConfigDlg::OnTimeRadio(int radio)
{
    values_.timeMode = TimeModeOfRadio(radio);
    // KeepEdits before the send; OnFontSize relies on SendTimeOverlay running KeepEdits itself.
    KeepEdits();
    SendTimeOverlay();
}

void CInputOSDConfigDlg::OnFontSize(int size)
{
    values_.fontSize = size;
    SendTimeOverlay();
}

void CInputOSDConfigDlg::OnAllTimeMode(int mode)
{
    // When not connected, nothing changes, allTimeMode_ included.
    if (!Connected())
        return;
    allTimeMode_ = mode;
    KeepEdits();
    // SetAllModes rewrites the items, so values_ is reloaded from the selected item to keep the
    // controls matching it.
    SetAllModes(items_, mode);
    if (const auto item = Selected()) {
        values_ = ValuesOf(*item);
        LoadControls();
    }
    StoreAllAndSave();
    // The items are stored and saved even if the send then fails.
    if (processor_->jobs().EnableAllTimeRequest(mode) != 0)
        ui::inform(this, Tr(kSendFailed));
}

// ---- Sending and storing ---------------------------------------------------

void CInputOSDConfigDlg::StoreAndSave(const Items& items)
{
    if (!processor_)
        return;
    StoreItems(*processor_, items);
    processor_->GetInputOsd().Save(); // a failure is logged by the store
}

void CInputOSDConfigDlg::StoreAllAndSave()
{
    StoreAndSave(items_);
}

void CInputOSDConfigDlg::StartTransfer(const std::vector<uint32_t>& keys)
{
    // A nonzero result means nothing started, so the state stays idle and editing stays enabled.
    if (processor_->jobs().StartSendInputOsd(0, sendingHandle_, keys) != 0) {
        ui::inform(this, Tr(kSendFailed));
        return;
    }
    // A placeholder range until the first report sets the real one.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progressText_->setText(QStringLiteral("1 / %1").arg(keys.size()));
    SetJobState(kSending);
}

void CInputOSDConfigDlg::OnSendSelected()
{
    if (!Connected())
        return;
    KeepEdits();
    const auto item = Selected();
    if (!item)
        return;
    // Only the selected item is stored and saved before it is sent.
    StoreAndSave({item});
    StartTransfer({ItemKey(item->input, item->item)});
}

void CInputOSDConfigDlg::OnSendAll()
{
    if (!Connected())
        return;
    KeepEdits();
    StoreAllAndSave();
    std::vector<uint32_t> keys;
    for (const auto& item : items_)
        keys.push_back(ItemKey(item->input, item->item));
    StartTransfer(keys);
}

void CInputOSDConfigDlg::OnSwitchAll(bool on)
{
    if (!Connected())
        return;
    KeepEdits();
    SetAllModes(items_, on ? 1 : 0);
    // Switching off also resets allTimeMode_; switching on keeps it.
    if (!on)
        allTimeMode_ = 0;
    if (const auto item = Selected()) {
        values_ = ValuesOf(*item);
        LoadControls();
    }
    // OnSendAll checks the link and keeps the edits once more before it sends every item.
    OnSendAll();
}

void CInputOSDConfigDlg::OnSaveSelected()
{
    KeepEdits();
    if (const auto item = Selected())
        StoreAndSave({item});
}

void CInputOSDConfigDlg::OnStoreToProcessor()
{
    if (!Connected())
        return;
    const auto item = Selected();
    if (!item)
        return;
    int steps = 0;
    // steps is filled by the call and becomes the bar's range.
    if (processor_->jobs().StartOsdPosition(item->input, item->item, savingHandle_, steps, 0) != 0) {
        ui::inform(this, Tr(kStoreFailed));
        return;
    }
    progress_->setRange(0, steps);
    progress_->setValue(0);
    progressText_->setText(QStringLiteral("1 / 1"));
    SetJobState(kStoring);
}

void CInputOSDConfigDlg::OnSync()
{
    KeepEdits();
    SyncToAll(items_, values_);
}

void CInputOSDConfigDlg::SetJobState(int state)
{
    jobState_ = state;
    const bool idle = state == kIdle;
    for (QWidget* control : editing_)
        control->setEnabled(idle);
    progress_->setVisible(!idle);
    progressText_->setVisible(!idle);
}

void CInputOSDConfigDlg::OnProgress(int index, int count, int position, int range)
{
    // Only the plain values are captured, and the handling runs later on the UI thread.
    ui::postToUi(this, [this, index, count, position, range] { HandleSending(index, count, position, range); });
}

void CInputOSDConfigDlg::OnProgress(int done, int total)
{
    ui::postToUi(this, [this, done, total] { HandleSaving(done, total); });
}

void CInputOSDConfigDlg::HandleSending(int index, int count, int position, int range)
{
    // A report arriving when no send is running is ignored.
    if (jobState_ != kSending)
        return;
    switch (SendingProgress(index, count)) {
    case Progress::Running:
        progressText_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
        // A negative range is treated as 0, and the position is clamped into it.
        progress_->setRange(0, std::max(range, 0));
        progress_->setValue(std::clamp(position, 0, std::max(range, 0)));
        break;
    case Progress::Done: SetJobState(kIdle); break;
    case Progress::Failed:
        // The job reports one past the count when an item did not go out.
        SetJobState(kIdle);
        ui::inform(this, Tr(kSendFailed));
        break;
    }
}

void CInputOSDConfigDlg::HandleSaving(int done, int total)
{
    if (jobState_ != kStoring)
        return;
    const Progress state = SavingProgress(done, total);
    if (state == Progress::Running) {
        progress_->setRange(0, std::max(total, 0));
        progress_->setValue(std::clamp(done, 0, std::max(total, 0)));
        return;
    }
    // Any report that is not Running ends the job, with a done or a failed message.
    SetJobState(kIdle);
    ui::inform(this, Tr(state == Progress::Done ? kStoreDone : kStoreFailed));
}

// ---- Source names ----------------------------------------------------------

int CInputOSDConfigDlg::SelectedSlot() const
{
    const auto item = Selected();
    return item ? SlotIndex(item->input, item->item) : -1;
}

void CInputOSDConfigDlg::OnNameEdited()
{
    const int slot = SelectedSlot();
    if (slot < 0)
        return;
    names_[size_t(slot)] = nameEdit_->text().toStdString();
    // item() gives null when selected_ is out of range, and then only the name changes.
    if (QListWidgetItem* line = list_->item(selected_))
        line->setText(LineText(selected_));
}

void CInputOSDConfigDlg::OnModify()
{
    const int slot = SelectedSlot();
    if (slot < 0)
        return;
    const auto item = Selected();
    // A copy, so the name that is checked, written and sent is the same text.
    const std::string name = names_[size_t(slot)];
    // Refused before anything goes out: the file could not keep it.
    if (!CanStoreOsdName(name)) {
        ui::inform(this, Tr(kNameNotStorable));
        return;
    }
    // The name is kept whether or not the device takes it, so that it is
    // there to send again when the editor opens next.
    std::string error;
    // The file is written before anything is sent, whatever the link state.
    const bool kept = WriteOsdName(SlotLabel(item->input, item->item), name, error);
    if (!kept)
        LogModelError("input OSD: source name of " + SlotLabel(item->input, item->item) + " not kept: " + error);
    bool sent = false;
    if (Connected()) {
        sent = processor_->jobs().SendRaw(SourceNameCommand(item->input, item->item, name)) == 0;
        // After a name is sent, the all-items time mode is sent again, and its result is not
        // checked.
        if (sent)
            processor_->jobs().EnableAllTimeRequest(allTimeMode_);
        else
            ui::inform(this, Tr(kSendFailed));
    }
    // The message depends on whether the device took the name.
    if (!kept)
        ui::inform(this, Tr(sent ? kNameNotSaved : kNameNotKept));
}

// ---- Closing ---------------------------------------------------------------

void CInputOSDConfigDlg::OnOK()
{
    // OK keeps the edits and saves every item to the store; it sends nothing.
    KeepEdits();
    StoreAllAndSave();
    accept();
}

void CInputOSDConfigDlg::OnCancel()
{
    reject();
}

void CInputOSDConfigDlg::reject()
{
    // A running job ends with its last report; until then the dialog stays.
    if (jobState_ != kIdle)
        return;
    CModalDialog::reject();
}

void CInputOSDConfigDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Swallowed, so the keyboard can neither trigger the default button nor cancel the dialog.
    case Qt::Key_Escape: event->accept(); return;
    default: CModalDialog::keyPressEvent(event);
    }
}
