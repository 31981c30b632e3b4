/*
 * Two wizard pages and their sheet edit an LedWallDraft, which the sheet builds from the processor
 * and starts in OnInitDialog. The pages read and write only that draft. done() commits the draft
 * to the processor and saves the processor file once FinishProblem finds nothing. A page is filled
 * by Activate the first time it becomes current and is refreshed through OnSetActive every time.
 * Edits go through TakeDraftEdit or ParseMonitorCount and then to the grid view. Grid changes are
 * written back to the draft unless their outputs overlap the other page's outputs, in which case
 * the grid is reset from the draft. filling_ marks the code's own writes so the change handlers
 * skip them.
 */
#include "dialogs/led_wall_wizard.h"

#include "context/context.h"
#include "core/program_log.h"
#include "dialogs/dialog_support.h"
#include "dialogs/set_video_wall_dlg.h"
#include "dialogs/spin_button_ctrl.h"
#include "model/processor.h"
#include "platform/ui/modal.h"
#include "uikit/digit_filter.h"
#include "views/ui_video_wall_wnd.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <set>

namespace {

// The minimum sizes also serve as the first rectangle passed to each grid's Init.
constexpr QSize kGridMinimum(420, 300);
constexpr QSize kMonitorGridMinimum(560, 80);

// Each edit is a fixed 80 pixels wide and filtered to digits. The id becomes its object name.
QLineEdit* MakeEdit(QWidget* parent, const char* id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    edit->setFixedWidth(80);
    FilterDigits(edit);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* id, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(id));
    return label;
}

// Distinct output numbers used by any cell. An output shared by several cells appears once.
std::set<int32_t> OutputsOf(const CQelProcessor::WallMap& cells)
{
    std::set<int32_t> outputs;
    for (const auto& [cell, output] : cells)
        outputs.insert(output);
    return outputs;
}

} // namespace

void CLedWallPage::Activate()
{
    // OnInitDialog runs once per page, before that page's first OnSetActive.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    OnSetActive();
}

CSetLEDVideoWallPropertySheet& CLedWallPage::Sheet() const
{
    // Requires that the page belongs to a CSetLEDVideoWallPropertySheet, as RunWallSetup arranges.
    return *static_cast<CSetLEDVideoWallPropertySheet*>(wizard());
}

LedWallDraft& CLedWallPage::Draft() const
{
    return Sheet().Draft();
}

void CLedWallPage::PutText(QLineEdit* edit, const QString& text)
{
    // The previous value is restored, not cleared. PutText can therefore run inside OnInitDialog,
    // where filling_ must stay true afterwards.
    const bool filling = filling_;
    filling_ = true;
    edit->setText(text);
    filling_ = filling;
}

void CLedWallPage::ShowValue(QLineEdit* edit, int32_t value)
{
    const QString shown = QString::number(value);
    // Writes only when the text differs. An edit left empty or showing a refused value gets the
    // draft's number back.
    if (edit->text() != shown)
        PutText(edit, shown);
}

// ---- Step 3: the wall and its screen outputs

CSetLEDVideoWallStep3PageEx::CSetLEDVideoWallStep3PageEx(QWidget* parent) : CLedWallPage(parent)
{
    auto* form = new QGridLayout;
    // Made in the order the page shows them: Tab follows it, and the page
    // opens in the first, the rows.
    const std::pair<LedWallEdit, const char*> ids[] = {{LedWallEdit::Rows, "1079"},
                                                       {LedWallEdit::Cols, "1080"},
                                                       {LedWallEdit::RowHeight, "1063"},
                                                       {LedWallEdit::ColWidth, "1062"}};
    for (const auto& [which, id] : ids) {
        QLineEdit* edit = edits_[size_t(which)] = MakeEdit(this, id);
        // textChanged also fires on setText, and filling_ stops that reaching the draft.
        // editingFinished shows the draft's value again when the field is left half typed or
        // empty.
        connect(edit, &QLineEdit::textChanged, this, [this, which] { OnEditChanged(which); });
        connect(edit, &QLineEdit::editingFinished, this, [this, which] { ShowDraft(which); });
    }
    rowsSpin_ = new CSpinButtonCtrl(this);
    rowsSpin_->setObjectName(QStringLiteral("1082"));
    colsSpin_ = new CSpinButtonCtrl(this);
    colsSpin_->setObjectName(QStringLiteral("1081"));
    wallHeight_ = MakeLabel(this, "1083");
    wallWidth_ = MakeLabel(this, "1084");
    info_ = MakeLabel(this, "1085");
    info_->setWordWrap(true);
    // Only the row and column counts get a spin button. The other rows leave column 2 empty.
    const struct {
        const char* caption;
        QWidget* field;
        QWidget* spin;
    } rows[] = {
        {"行", RowsEdit(), rowsSpin_},
        {"列", ColsEdit(), colsSpin_},
        {"行高(像素)", RowHeightEdit(), nullptr},
        {"列宽(像素)", ColumnWidthEdit(), nullptr},
        {"墙高(像素)", wallHeight_, nullptr},
        {"墙宽(像素)", wallWidth_, nullptr},
    };
    int line = 0;
    for (const auto& row : rows) {
        form->addWidget(new QLabel(Tr(row.caption), this), line, 0);
        form->addWidget(row.field, line, 1);
        if (row.spin)
            form->addWidget(row.spin, line, 2);
        ++line;
    }
    // The info text spans all three columns. The stretch row under it keeps the form at the top.
    form->addWidget(info_, line++, 0, 1, 3);
    form->setRowStretch(line, 1);

    grid_ = new CUiVideoWallWnd;
    grid_->setMinimumSize(kGridMinimum);
    auto* page = new QHBoxLayout(this);
    page->addLayout(form);
    page->addWidget(grid_, 1);

    connect(grid_, &CUiVideoWallWnd::notify, this, &CSetLEDVideoWallStep3PageEx::OnGridNotify);
}

void CSetLEDVideoWallStep3PageEx::OnInitDialog()
{
    // filling_ stays true through the whole fill, so setText and the spin buddies set below do not
    // reach OnEditChanged.
    filling_ = true;
    const auto& processor = Sheet().Processor();
    const LedWallDraft& draft = Draft();
    ShowDraft(LedWallEdit::Rows);
    ShowDraft(LedWallEdit::Cols);
    ShowTotals();
    grid_->Init(this, kGridId, Rect{0, 0, kGridMinimum.width(), kGridMinimum.height()}, false);
    grid_->SetRowHeights(draft.rowHeights);
    grid_->SetColumnWidths(draft.colWidths);
    grid_->SetCells(draft.screens);
    grid_->SetWall(draft.rows, draft.cols);
    // The selection is reset to the first cell before its sizes are shown.
    selRow_ = selCol_ = 0;
    ShowSelectedSizes();
    info_->setText(LedWallInfoText(draft.output, processor->GetSigOutCount(), processor->GetKind()));
    for (CSpinButtonCtrl* spin : {rowsSpin_, colsSpin_}) {
        spin->SetRange(1, kLedWallMaxCells);
        spin->SetBuddy(spin == rowsSpin_ ? RowsEdit() : ColsEdit());
    }
    filling_ = false;
}

void CSetLEDVideoWallStep3PageEx::OnSetActive()
{
    filling_ = true;
    Sheet().setWindowTitle(Tr("设置屏幕墙向导 - 屏幕墙输出"));
    const LedWallDraft& draft = Draft();
    // An output that feeds a monitor is not offered to the screens.
    std::set<int32_t> monitors(draft.monitors.begin(), draft.monitors.end());
    monitors.erase(-1);
    grid_->SetExcludedOutputs(monitors);
    RefreshGrid();
    filling_ = false;
}

// Sizes are set before cells and the wall shape, in the same order as OnInitDialog.
void CSetLEDVideoWallStep3PageEx::RefreshGrid()
{
    const LedWallDraft& draft = Draft();
    grid_->SetRowHeights(draft.rowHeights);
    grid_->SetColumnWidths(draft.colWidths);
    grid_->SetCells(draft.screens);
    grid_->SetWall(draft.rows, draft.cols);
}

void CSetLEDVideoWallStep3PageEx::ShowDraft(LedWallEdit which)
{
    // The value is looked up for the selected cell, so the size edits follow the grid's selection.
    ShowValue(Edit(which), DraftEditValue(Draft(), which, SelectedCell()));
}

void CSetLEDVideoWallStep3PageEx::ShowSelectedSizes()
{
    ShowDraft(LedWallEdit::ColWidth);
    ShowDraft(LedWallEdit::RowHeight);
}

void CSetLEDVideoWallStep3PageEx::ShowTotals()
{
    wallHeight_->setText(QString::number(Draft().totalHeight));
    wallWidth_->setText(QString::number(Draft().totalWidth));
}

void CSetLEDVideoWallStep3PageEx::OnGridNotify(const ui::Notify& n)
{
    if (n.code == CUiVideoWallWnd::NotifySelected) {
        // p0 and p1 carry the selected row and column.
        selRow_ = n.p0;
        selCol_ = n.p1;
        ShowSelectedSizes();
        // Typing a count redraws the grid, which selects its first cell:
        // the focus stays where the operator types.
        const QWidget* focus = window()->focusWidget();
        // While the page is filling, the focus is left alone.
        if (!filling_ && focus != RowsEdit() && focus != ColsEdit()) {
            RowHeightEdit()->setFocus();
            RowHeightEdit()->selectAll();
        }
        return;
    }
    if (n.code != CUiVideoWallWnd::NotifyCellsChanged)
        return;
    LedWallDraft& draft = Draft();
    const CQelProcessor::WallMap cells = grid_->GetCells();
    // A screen cell on an output already listed for a monitor resets the whole grid to the draft's
    // screens and tells the operator. The draft keeps its previous screens.
    if (OutputsOverlap(cells, draft.monitors)) {
        grid_->SetCells(draft.screens);
        ui::inform(this, Tr(walltext::kScreenOutputTaken));
        return;
    }
    draft.screens = cells;
}

void CSetLEDVideoWallStep3PageEx::OnEditChanged(LedWallEdit which)
{
    QLineEdit* edit = Edit(which);
    // An empty field is skipped so the operator can clear it and type a new value. editingFinished
    // refills it if it is left empty.
    if (filling_ || edit->text().isEmpty())
        return;
    LedWallDraft& draft = Draft();
    // On refusal, RefuseChange shows the problem and puts the draft's current value back in the
    // edit.
    if (const auto problem = TakeDraftEdit(draft, which, SelectedCell(), edit->text())) {
        RefuseChange(this, edit, *problem, QString::number(DraftEditValue(draft, which, SelectedCell())));
        return;
    }
    ShowTotals();
    // A size change only redraws that dimension. A count change rebuilds the whole grid, which
    // selects its first cell.
    switch (which) {
    case LedWallEdit::RowHeight: grid_->SetRowHeights(draft.rowHeights); break;
    case LedWallEdit::ColWidth: grid_->SetColumnWidths(draft.colWidths); break;
    default: RefreshGrid(); break;
    }
}

// ---- Step 4: the monitor outputs

CSetLEDVideoWallStep4Page::CSetLEDVideoWallStep4Page(QWidget* parent) : CLedWallPage(parent)
{
    label_ = MakeLabel(this, "1064.label");
    count_ = MakeEdit(this, "1064");
    grid_ = new CUiVideoWallWnd;
    grid_->setMinimumSize(kMonitorGridMinimum);
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(label_);
    row->addWidget(count_);
    row->addStretch();
    page->addLayout(row);
    page->addWidget(grid_, 1);
    // The count is taken on every change. Leaving the field shows the draft's monitor count again.
    connect(count_, &QLineEdit::textChanged, this, [this] { OnCountChanged(); });
    connect(count_, &QLineEdit::editingFinished, this, [this] { ShowValue(count_, int32_t(Draft().monitors.size())); });
    connect(grid_, &CUiVideoWallWnd::notify, this, &CSetLEDVideoWallStep4Page::OnGridNotify);
}

void CSetLEDVideoWallStep4Page::OnInitDialog()
{
    filling_ = true;
    label_->setText(Tr("监视输出个数"));
    const std::vector<int32_t>& monitors = Draft().monitors;
    PutText(count_, QString::number(monitors.size()));
    grid_->Init(this, kGridId, Rect{0, 0, kMonitorGridMinimum.width(), kMonitorGridMinimum.height()}, true);
    // Monitors are laid out as one row with one column per monitor.
    grid_->SetWall(1, int32_t(monitors.size()));
    grid_->SetCells(CellsOfMonitors(monitors));
    filling_ = false;
}

void CSetLEDVideoWallStep4Page::OnSetActive()
{
    // An output that drives a screen is not offered to the monitors.
    grid_->SetExcludedOutputs(OutputsOf(Draft().screens));
}

void CSetLEDVideoWallStep4Page::OnCountChanged()
{
    // Empty text waits for typing, as on the third page.
    if (filling_ || count_->text().isEmpty())
        return;
    QString problem;
    // ParseMonitorCount limits the count by the processor's output count and fills problem when it
    // refuses.
    const auto count = ParseMonitorCount(count_->text(), Sheet().Processor()->GetSigOutCount(), problem);
    if (!count) {
        RefuseChange(this, count_, problem, QString::number(Draft().monitors.size()));
        return;
    }
    // The grid is resized first, then the monitors are read back from its cells for count columns.
    // Growing adds columns and shrinking drops the last ones.
    grid_->SetWall(1, *count);
    Draft().monitors = MonitorsOfCells(grid_->GetCells(), *count);
}

void CSetLEDVideoWallStep4Page::OnGridNotify(const ui::Notify& n)
{
    if (n.code != CUiVideoWallWnd::NotifyCellsChanged)
        return;
    LedWallDraft& draft = Draft();
    // The grid's column count is the monitor count.
    const std::vector<int32_t> monitors = MonitorsOfCells(grid_->GetCells(), grid_->GetCols());
    // A monitor output already driving a screen is refused. The grid is restored from the draft's
    // monitors.
    if (OutputsOverlap(draft.screens, monitors)) {
        grid_->SetCells(CellsOfMonitors(draft.monitors));
        ui::inform(this, Tr(walltext::kMonitorOutputTaken));
        return;
    }
    draft.monitors = monitors;
}

// ---- The sheet

CSetLEDVideoWallPropertySheet::CSetLEDVideoWallPropertySheet(const QString& caption,
                                                             std::shared_ptr<CQelProcessor> processor, QWidget* parent)
    : QWizard(parent), caption_(caption), processor_(std::move(processor)), draft_(DraftOf(*processor_))
{
    setWindowTitle(caption_);
    setWizardStyle(QWizard::ClassicStyle);
    // Each page change activates the new page, filling it on its first visit.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (auto* p = qobject_cast<CLedWallPage*>(page(id)))
            p->Activate();
    });
}

CSetLEDVideoWallPropertySheet::~CSetLEDVideoWallPropertySheet()
{
    // Hidden while still whole: the field that has the focus leaves it now
    // and shows the draft's value, not from the dialog's own hide once the
    // sheet and its draft are gone.
    hide();
}

void CSetLEDVideoWallPropertySheet::AddPage(CLedWallPage* page)
{
    addPage(page);
}

int CSetLEDVideoWallPropertySheet::DoModal()
{
    // The draft is started before restart makes the first page current and so fills it.
    OnInitDialog();
    // The first page is filled before the wizard shows.
    restart();
    FitTextsToLanguage(*this);
    return ui::runDialog(*this);
}

void CSetLEDVideoWallPropertySheet::OnInitDialog()
{
    Resolution output = processor_->GetOutputResolution();
    // An output rate of zero is read as 60 before the draft is started.
    if (output.rate == 0)
        output.rate = 60;
    StartDraft(draft_, output);
    setButtonText(QWizard::BackButton, Tr("上一步"));
    setButtonText(QWizard::NextButton, Tr("下一步"));
    setButtonText(QWizard::CancelButton, Tr("取消"));
    setButtonText(QWizard::FinishButton, Tr("完成"));
}

bool CSetLEDVideoWallPropertySheet::OnWizardFinish()
{
    // FinishProblem's message is shown and the wizard stays open.
    if (const auto problem = FinishProblem(draft_)) {
        ui::inform(this, *problem);
        return false;
    }
    CommitDraft(draft_, *processor_);
    // A failed save is only logged. The processor already holds the new wall in memory, and the
    // wizard still closes as accepted.
    if (!processor_->SavePro())
        CQelContext::GetLog()->error("wall: the processor file could not be written");
    return true;
}

void CSetLEDVideoWallPropertySheet::done(int result)
{
    // Only acceptance runs the finish checks, and a refusal returns without closing. Cancel closes
    // without touching the processor.
    if (result == QDialog::Accepted && !OnWizardFinish())
        return;
    QWizard::done(result);
}

bool RunWallSetup(QWidget* parent, const std::shared_ptr<CQelProcessor>& processor)
{
    // A missing processor opens nothing.
    if (!processor)
        return false;
    // Other kinds get the video wall dialog, and the result is false whatever the operator does
    // there.
    if (!IsLedWallKind(processor->GetKind())) {
        CSetVideoWallDlg dialog(parent);
        dialog.DoModal();
        return false;
    }
    CSetLEDVideoWallPropertySheet sheet(Tr("LED屏幕墙设置"), processor, parent);
    // addPage gives the wizard ownership of the pages.
    sheet.AddPage(new CSetLEDVideoWallStep3PageEx);
    sheet.AddPage(new CSetLEDVideoWallStep4Page);
    return sheet.DoModal() == QDialog::Accepted;
}
