/*
 * Edits the selected processor's video wall: a count of rows and of columns, each with a spin
 * button, and four margin fields that only the LED wall kinds enable, beside a grid view drawn in
 * kGridArea. The constructor lays out the widgets at fixed pixels. OnInitDialog fills them from
 * the processor with filling_ set, so the textChanged handlers stay quiet, then gives the grid its
 * area, the processor's sizes and the counts. Typing a count goes through OnWallSizeChanged, which
 * resizes the grid at once or refuses the text. OnOK reads every field through UpdateData, checks
 * the margins, stores them only for LED kinds, and commits the grid to the processor.
 */
#include "dialogs/set_video_wall_dlg.h"
#include "context/context.h"

#include "dialogs/dialog_support.h"
#include "dialogs/field_check.h"
#include "dialogs/spin_button_ctrl.h"
#include "dialogs/wall_setup_core.h"
#include "model/processor.h"
#include "platform/ui/modal.h"
#include "uikit/digit_filter.h"
#include "views/ui_video_wall_wnd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Pixel layout of template 146 (409 x 246 dialog units).
constexpr int kDialogWidth = 614;
constexpr int kDialogHeight = 400;
// The grid's rectangle in dialog pixels; its left edge of 200 clears the fields, which end at
// kEditX + kEditWidth = 165 before their spin buttons.
constexpr Rect kGridArea{200, 15, 600, 345}; // the frame static 1054
constexpr int kLabelX = 15;
constexpr int kEditX = 95;
constexpr int kEditWidth = 70;
constexpr int kRowHeight = 24;
// Each field sits kRowPitch below the one before, so the rows field is at y 20 and the columns
// field at 60.
constexpr int kRowPitch = 40;

struct FieldSpec {
    const char* label;
    const char* id;
};
// Listed in the order of the Margin enum (left, top, right, bottom), because the constructor,
// OnInitDialog and UpdateData all index margins_ by that enum.
constexpr FieldSpec kMarginFields[] = {
    {"左边距:", "1002"}, {"上边距:", "1004"}, {"右边距:", "1003"}, {"下边距:", "1005"}};
} // namespace

CSetVideoWallDlg::CSetVideoWallDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(Tr("设置屏幕墙"));
    setFixedSize(kDialogWidth, kDialogHeight);
    int y = 20;
    // Places a label and a digit-only edit on the current row, then moves y down one pitch, so the
    // order of the calls below sets the vertical order of the fields.
    const auto field = [&](const char* label, const char* id) {
        auto* caption = new QLabel(Tr(label), this);
        caption->setGeometry(kLabelX, y, kEditX - kLabelX - 5, kRowHeight);
        auto* edit = new QLineEdit(this);
        FilterDigits(edit);
        edit->setObjectName(QString::fromLatin1(id));
        edit->setGeometry(kEditX, y, kEditWidth, kRowHeight);
        y += kRowPitch;
        return edit;
    };
    // Puts a spin button just right of its buddy edit at the same height, stepping within
    // 1..kVideoWallMaxCells, the same range that OnWallSizeChanged and UpdateData accept.
    const auto spin = [&](QLineEdit* buddy, const char* id) {
        auto* s = new CSpinButtonCtrl(this);
        s->setObjectName(QString::fromLatin1(id));
        s->move(buddy->geometry().right() + 2, buddy->y());
        s->SetBuddy(buddy);
        s->SetRange(1, kVideoWallMaxCells);
        return s;
    };
    rows_ = field("行数:", "1050");
    rowsSpin_ = spin(rows_, "1051");
    cols_ = field("列数:", "1052");
    colsSpin_ = spin(cols_, "1053");
    // Half a pitch of extra space separates the counts from the margins: y is 100 after the
    // columns field, so the margins land at 120, 160, 200 and 240.
    y += kRowPitch / 2;
    for (int m = 0; m < kMarginCount; ++m)
        margins_[size_t(m)] = field(kMarginFields[m].label, kMarginFields[m].id);

    // Created without a parent; OnInitDialog's Init call gives it the dialog and its area.
    grid_ = new CUiVideoWallWnd;
    MakeOkCancel();
    ok_->setGeometry(kDialogWidth - 190, kDialogHeight - 40, 80, 26);
    cancel_->setGeometry(kDialogWidth - 100, kDialogHeight - 40, 80, 26);
    // Only the two counts drive the grid while typing; the margins are read only at OK.
    for (QLineEdit* edit : {rows_, cols_})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { OnWallSizeChanged(edit); });
}

void CSetVideoWallDlg::OnInitDialog()
{
    // filling_ stays set until the end, so the setText calls below do not reach OnWallSizeChanged
    // while the grid is still uninitialised.
    filling_ = true;
    // These are the values used when no processor is selected: a 1 x 1 wall with zero margins, all
    // margin fields disabled.
    m_nRows = m_nCols = 1;
    m_margin = Rect{};
    const auto processor = SelectedProcessor();
    const bool led = processor && IsLedWallKind(processor->GetKind());
    if (processor) {
        const CQelProcessor::Wall wall = processor->GetWall();
        m_nRows = wall.rows;
        m_nCols = wall.cols;
        if (led)
            m_margin = wall.margin;
    }
    rows_->setText(QString::number(m_nRows));
    cols_->setText(QString::number(m_nCols));
    const int32_t margins[] = {m_margin.left, m_margin.top, m_margin.right, m_margin.bottom};
    for (int m = 0; m < kMarginCount; ++m) {
        margins_[size_t(m)]->setText(QString::number(margins[m]));
        // Only LED kinds edit margins here; other kinds show zeros, because m_margin was reset and
        // not read from their wall.
        margins_[size_t(m)]->setEnabled(led);
    }
    // The order is Init first, then the processor's sizes, then the counts from SetWall.
    grid_->Init(this, 1, kGridArea, false);
    if (processor) {
        // The committed grid carries the sizes too: keep the processor's.
        const CQelProcessor::Wall wall = processor->GetWall();
        grid_->SetRowHeights(wall.rowHeights);
        grid_->SetColumnWidths(wall.colWidths);
    }
    grid_->SetWall(m_nRows, m_nCols);
    // It opens in the rows, whose text the dialog selects as it shows, to
    // be typed over.
    rows_->setFocus();
    filling_ = false;
}

bool CSetVideoWallDlg::UpdateData()
{
    // Reads one field within lo..hi into `into`; on failure `into` is left alone and false stops
    // the whole read.
    const auto read = [this](QLineEdit* edit, int64_t lo, int64_t hi, int32_t& into) {
        const auto value = TakeNumberField(this, edit, lo, hi);
        if (value)
            into = int32_t(*value);
        return value.has_value();
    };
    int32_t rows = 0;
    int32_t cols = 0;
    Rect margin;
    int32_t* sides[] = {&margin.left, &margin.top, &margin.right, &margin.bottom};
    // The checks run rows, columns, then the margins in order. The members change only after all
    // six fields pass, so a refused OK leaves m_nRows, m_nCols and m_margin as they were.
    if (!read(rows_, 1, kVideoWallMaxCells, rows) || !read(cols_, 1, kVideoWallMaxCells, cols))
        return false;
    // Disabled margin fields are read too; they still hold what OnInitDialog wrote.
    for (int m = 0; m < kMarginCount; ++m)
        if (!read(margins_[size_t(m)], 0, kMaxWallMargin, *sides[m]))
            return false;
    m_nRows = rows;
    m_nCols = cols;
    m_margin = margin;
    return true;
}

void CSetVideoWallDlg::OnWallSizeChanged(QLineEdit* edit)
{
    // A field emptied to be typed over waits; OK tells it if left so.
    if (filling_ || edit->text().isEmpty())
        return;
    // count refers to the member that matches the edit, so a refusal puts back the grid's own
    // count; typing 0 into rows with m_nRows at 3 restores "3".
    int32_t& count = edit == rows_ ? m_nRows : m_nCols;
    const auto value = ParseIntField(edit->text(), 1, kVideoWallMaxCells);
    if (!value) {
        RefuseChange(this, edit, RangeMessage(1, kVideoWallMaxCells), QString::number(count));
        return;
    }
    // The grid is resized on every accepted keystroke: typing 12 resizes it to 1 and then to 12.
    count = int32_t(*value);
    grid_->SetWall(m_nRows, m_nCols);
}

void CSetVideoWallDlg::OnOK()
{
    if (!UpdateData())
        return;
    // Without a selected processor the margins are neither checked nor stored, but the grid is
    // still committed.
    if (const auto processor = SelectedProcessor()) {
        // The odd-margin check applies to every kind, even though only LED kinds can edit their
        // margins.
        if (const auto problem = MarginProblem(m_margin)) {
            ui::inform(this, *problem);
            return;
        }
        // The other kinds cannot show or edit their margins here: what
        // their file holds stays.
        if (IsLedWallKind(processor->GetKind())) {
            CQelProcessor::Wall wall = processor->GetWall();
            wall.margin = m_margin;
            processor->SetWall(wall);
        }
    }
    // The counts just read by UpdateData are applied once more, so the commit uses exactly them.
    grid_->SetWall(m_nRows, m_nCols);
    grid_->CommitToProcessor();
    accept();
}
