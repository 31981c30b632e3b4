/*
 * Lets the operator choose the output resolution of the selected processor, either from its
 * resolution list or as a custom width and height. The constructor places every control at a fixed
 * rectangle. OnInitDialog fills the lists from the processor's records and preselects the current
 * values. Side-by-side models get a second list, preset from each output's current resolution. The
 * custom check box switches which inputs are enabled and writes the switch to the records at once.
 * OnBnClickedOk resolves the chosen id, checks and stores any custom size, and fills
 * m_firstResolution and m_secondResolution before accepting.
 */
#include "dialogs/set_out_resolution_dlg.h"
#include "context/context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/dialog_support.h"
#include "dialogs/resolution_list.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_records.h"
#include "platform/ui/modal.h"
#include "uikit/digit_filter.h"

namespace {
// Pixel layout of template 107.
constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 192;
constexpr QRect kGroup(10, 8, 280, 140);
constexpr QRect kFirstLabel(20, 32, 62, 20);
constexpr QRect kFirstList(85, 30, 190, 24);
constexpr QRect kSecondLabel(20, 62, 62, 20);
constexpr QRect kSecondList(85, 60, 190, 24);
constexpr QRect kCustom(20, 90, 160, 22);
constexpr QRect kWidth(20, 116, 90, 24);
constexpr QRect kBy(114, 116, 14, 24);
constexpr QRect kHeight(132, 116, 90, 24);
constexpr QRect kOk(120, 156, 75, 26);
constexpr QRect kCancel(205, 156, 75, 26);

// The entry id the list's current item carries; none without a selection.
std::optional<uint32_t> SelectedId(const QComboBox& list)
{
    // Items are added with the entry id as their data, so an invalid QVariant only means the list
    // has no current item (index -1).
    const QVariant data = list.currentData();
    if (!data.isValid())
        return std::nullopt;
    return data.toUInt();
}

// Falls back to the first item when the wanted entry was not found. For example, index -1 in a
// three-item list selects 0, and -1 stays -1 only for an empty list.
void SelectOrFirst(QComboBox& list, int index)
{
    list.setCurrentIndex(index >= 0 ? index : (list.count() > 0 ? 0 : -1));
}
} // namespace

CSetOutResolutionDlg::CSetOutResolutionDlg(QWidget* parent) : CModalDialog(parent)
{
    // The size matches the rectangles below, which all lie within 300 by 192.
    setFixedSize(kDialogWidth, kDialogHeight);
    group_ = PlaceControl(new QGroupBox(this), kGroup, 1016);
    firstLabel_ = PlaceControl(new QLabel(this), kFirstLabel, 1013);
    first_ = PlaceControl(new QComboBox(this), kFirstList, 1001);
    secondLabel_ = PlaceControl(new QLabel(this), kSecondLabel, 1017);
    second_ = PlaceControl(new QComboBox(this), kSecondList, 1002);
    custom_ = PlaceControl(new QCheckBox(this), kCustom, 1226);
    width_ = PlaceControl(new QLineEdit(this), kWidth, 1252);
    FilterDigits(width_);
    by_ = PlaceControl(new QLabel(this), kBy, 1253);
    by_->setAlignment(Qt::AlignCenter);
    height_ = PlaceControl(new QLineEdit(this), kHeight, 1251);
    FilterDigits(height_);
    MakeOkCancel();
    ok_->setGeometry(kOk);
    cancel_->setGeometry(kCancel);
    // clicked is emitted only by user clicks, not by setChecked, so setting the box in
    // OnInitDialog does not write the switch back to the records.
    connect(custom_, &QCheckBox::clicked, this, [this] { OnBnClickedCustom(); });
}

void CSetOutResolutionDlg::OnInitDialog()
{
    group_->setTitle(Tr("输出分辨率设置"));
    firstLabel_->setText(Tr("分辨率:"));
    secondLabel_->setText(Tr("分辨率:"));
    custom_->setText(Tr("自定义分辨率"));
    by_->setText(Tr("x"));

    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    const auto list = processor->records().GetResolutionList();
    // The model's sideBySide flag decides whether the second list is filled and shown at all.
    const bool splitter = ModelRowOf(processor->GetKind()).sideBySide;
    for (const auto& entry : list) {
        first_->addItem(QString::fromStdString(entry.friendName), entry.id);
        if (splitter)
            second_->addItem(SplitterResolutionLabel(entry.resolution), entry.id);
    }

    int firstIndex = -1;
    int secondIndex = -1;
    if (splitter) {
        // Each existing output's resolution is mapped to its list index. An output that is absent
        // leaves -1, which SelectOrFirst turns into the first entry.
        const auto firstOut = processor->GetSigOut(outres::kFirstOutputId);
        const auto secondOut = processor->GetSigOut(outres::kSecondOutputId);
        if (firstOut)
            firstIndex = FindResolutionIndex(list, firstOut->GetResolution());
        if (secondOut)
            secondIndex = FindResolutionIndex(list, secondOut->GetResolution());
        firstLabel_->setText(firstOut ? QString::fromStdString(firstOut->GetName()) : QString());
        secondLabel_->setText(secondOut ? QString::fromStdString(secondOut->GetName()) : QString());
        setWindowTitle(Tr(outres::kSplitterTitle));
    } else {
        // Without a splitter, the preselection comes from m_nResolutionId as it was before the
        // dialog opened.
        firstIndex = FindResolutionIdIndex(list, m_nResolutionId);
        secondLabel_->hide();
        second_->hide();
    }
    SelectOrFirst(*first_, firstIndex);
    // In the non-splitter case second_ is empty, so this leaves it at -1 and SelectedId later
    // yields no id.
    SelectOrFirst(*second_, secondIndex);

    // The list's custom entry supplies the initial width and height. Without such an entry both
    // fields stay empty.
    if (const int custom = FindResolutionIdIndex(list, CQelProcessor::kCustomResolutionId); custom >= 0) {
        width_->setText(QString::number(list[size_t(custom)].resolution.width));
        height_->setText(QString::number(list[size_t(custom)].resolution.height));
    }
    m_bCustom = processor->records().GetCustomizeResolutionSwitch() != 0;
    custom_->setChecked(m_bCustom);
    EnableByCustom();
}

void CSetOutResolutionDlg::EnableByCustom()
{
    // Only the first list is locked while custom is on; the second list stays selectable.
    first_->setEnabled(!m_bCustom);
    width_->setEnabled(m_bCustom);
    height_->setEnabled(m_bCustom);
}

void CSetOutResolutionDlg::OnBnClickedCustom()
{
    m_bCustom = custom_->isChecked();
    // Kept at once, even when the dialog is cancelled afterwards.
    if (const auto processor = SelectedProcessor())
        processor->records().SetCustomizeResolutionSwitch(m_bCustom ? 1 : 0);
    EnableByCustom();
}

void CSetOutResolutionDlg::OnBnClickedOk()
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    // The list choice is taken first; a custom size then overrides it with the custom id.
    if (const auto id = SelectedId(*first_))
        m_nResolutionId = *id;
    if (m_bCustom) {
        // A size of 0, or one the timing fields cannot carry, would be
        // sent to the device as its output timing.
        const auto size = ParseCustomResolution(width_->text(), height_->text());
        // A rejected size keeps the dialog open with the operator's input intact.
        if (!size) {
            ui::inform(this, Tr(outres::kBadCustomSize));
            return;
        }
        m_nResolutionId = CQelProcessor::kCustomResolutionId;
        m_nCustomWidth = size->cx;
        m_nCustomHeight = size->cy;
        StoreCustomResolution(*processor, *size);
    }
    m_firstResolution = processor->records().GetResolutionByIdOrZero(m_nResolutionId);
    const auto secondId = SelectedId(*second_);
    // With no second selection, as in the non-splitter case, the second output gets a zero size
    // with the custom rate.
    m_secondResolution =
        secondId ? processor->records().GetResolutionByIdOrZero(*secondId) : Resolution{0, 0, outres::kCustomRate};
    accept();
}
