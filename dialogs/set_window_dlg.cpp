/*
 * Edits a window's rectangle on the wall and the part of its source that it shows. CSetWindowDlg
 * builds eight digit fields in two group boxes and fills them from m_values. On OK it reads them
 * back through ReadFields, which keeps each end past its start and within reach_. CSetWindowDlgEx
 * widens the dialog with a preview area holding a crop window: typed crop edges move that window
 * through a CropPreview scaled from the source size, and the operator's drags write the edges back
 * into the fields. Its preview button and its drag ends send the read values to m_preview, and
 * Cancel restores the values the dialog opened with.
 */
#include "dialogs/set_window_dlg.h"

#include "dialogs/dialog_support.h"
#include "dialogs/field_check.h"
#include "platform/ui/modal.h"
#include "platform/ui/notify.h"
#include "platform/ui/rect_convert.h"
#include "uikit/digit_filter.h"
#include "uikit/movable_wnd.h"
#include "uikit/window_helpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

namespace {
// Pixel layout of template 134 (183 x 175 dialog units).
constexpr int kBaseWidth = 275;
constexpr int kBaseHeight = 285;
// The extra width the extended dialog takes for its preview area, which spans x 290 to 660 inside
// the resulting 675-pixel width.
constexpr int kWiden = 400;
constexpr int kRowHeight = 24;
constexpr int kFieldWidth = 70;

constexpr ui::ColorRef kAreaColour = ui::rgb(117, 117, 117);
constexpr ui::ColorRef kClipFill = ui::rgb(200, 200, 200);
constexpr ui::ColorRef kClipFrame = ui::rgb(255, 111, 0);
constexpr int kClipFrameWidth = 4;

// The labels of the fields, in field order, and where each field sits:
// two columns of two rows in each group.
constexpr const char* kFieldLabels[] = {"左 :", "右 :", "上 :", "下 :", "左 :", "上 :", "右 :", "下 :"};
// The column and row of each field inside its group, indexed like the Field enum; for example
// kRight is at column 1 row 0, and kCropTop is at column 0 row 1.
constexpr int kFieldColumn[] = {0, 1, 0, 1, 0, 0, 1, 1};
constexpr int kFieldRow[] = {0, 0, 1, 1, 0, 1, 0, 1};
constexpr int kFieldIds[] = {1002, 1003, 1004, 1005, 1006, 1008, 1007, 1009};

// Typed crop edges as a crop the window can keep: none below 0 nor beyond
// the 32-bit range.
Rect CropRect(const CropEdges& e)
{
    // Negative edges become 0 and anything past INT32_MAX becomes INT32_MAX; for example -5 gives
    // 0 and 3000000000 gives 2147483647.
    auto cut = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max())); };
    return Rect{cut(e.left), cut(e.top), cut(e.right), cut(e.bottom)};
}
} // namespace

CSetWindowDlg::CSetWindowDlg(QWidget* parent) : CModalDialog(parent)
{
    setFixedSize(kBaseWidth, kBaseHeight);
    auto* position = new QGroupBox(this);
    position->setObjectName(QStringLiteral("1017"));
    position->setGeometry(10, 8, 255, 95);
    auto* crop = new QGroupBox(this);
    crop->setObjectName(QStringLiteral("1022"));
    crop->setGeometry(10, 113, 255, 95);
    for (int f = 0; f < kFieldCount; ++f) {
        // Fields before kCropLeft are the position and go in the first group; the rest are the
        // crop.
        QGroupBox* group = f < kCropLeft ? position : crop;
        // Columns are 122 pixels apart and rows 34, starting at (12, 28) inside the group;
        // kBottom, for example, sits at (134, 62), with its edit starting at x 172.
        const int x = 12 + kFieldColumn[f] * 122;
        const int y = 28 + kFieldRow[f] * (kRowHeight + 10);
        auto* label = new QLabel(group);
        label->setObjectName(QStringLiteral("label%1").arg(f));
        label->setGeometry(x, y, 36, kRowHeight);
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::number(kFieldIds[f]));
        edit->setGeometry(x + 38, y, kFieldWidth, kRowHeight);
        FilterDigits(edit, f >= kCropLeft);
        edits_[f] = edit;
    }
    MakeOkCancel();
    ok_->setGeometry(10, 225, 75, 28);
    cancel_->setGeometry(100, 225, 75, 28);
    preview_ = new QPushButton(this);
    preview_->setObjectName(QStringLiteral("1078"));
    preview_->setGeometry(190, 225, 75, 28);
    // With auto-default off, the button never becomes the default button when it takes the focus,
    // so Enter keeps going to OK.
    preview_->setAutoDefault(false);
}

void CSetWindowDlg::OnInitDialog()
{
    // The texts are set here and not in the constructor; the labels and group boxes are found
    // again by the object names the constructor gave them.
    setWindowTitle(Tr("窗口设置"));
    findChild<QGroupBox*>(QStringLiteral("1017"))->setTitle(Tr("窗口位置"));
    findChild<QGroupBox*>(QStringLiteral("1022"))->setTitle(Tr("信号源截取到大屏"));
    for (int f = 0; f < kFieldCount; ++f)
        findChild<QLabel*>(QStringLiteral("label%1").arg(f))->setText(Tr(kFieldLabels[f]));
    preview_->setText(Tr("预览"));
    // The caller must set m_values and m_wall before the dialog opens, because the fields and
    // reach_ are both taken from them here.
    ShowValues(m_values);
    const int64_t openingEnd[2] = {m_values.wallRight, m_values.wallBottom};
    const int64_t wall[2] = {m_wall.cx, m_wall.cy};
    for (int axis = 0; axis < 2; ++axis)
        reach_[axis] = std::min(std::max(wall[axis], openingEnd[axis]), kMaxPosition);
}

void CSetWindowDlg::ShowValues(const WindowRectValues& v)
{
    const int32_t values[kFieldCount] = {v.wallLeft, v.wallRight, v.wallTop,   v.wallBottom,
                                         v.cropLeft, v.cropTop,   v.cropRight, v.cropBottom};
    for (int f = 0; f < kFieldCount; ++f)
        edits_[f]->setText(QString::number(values[f]));
}

std::optional<WindowRectValues> CSetWindowDlg::ReadFields()
{
    // Left then right, top then bottom: a window starts on the wall and
    // ends past its start, no farther than its reach.
    int64_t position[4] = {};
    for (int axis = 0; axis < 2; ++axis) {
        const int start = axis == 0 ? kLeft : kTop;
        const int end = axis == 0 ? kRight : kBottom;
        // The start may run from 0 to reach-1 and the end from start+1 to reach; with reach 1920
        // and left 100, right may be 101..1920. The end is read only when the start passed, so
        // each OK shows at most one message.
        const auto from = TakeNumberField(this, edits_[start], 0, reach_[axis] - 1);
        const auto to = from ? TakeNumberField(this, edits_[end], *from + 1, reach_[axis]) : std::nullopt;
        if (!to)
            return std::nullopt;
        position[start] = *from;
        position[end] = *to;
    }
    WindowRectValues v;
    v.wallLeft = int32_t(position[kLeft]);
    v.wallRight = int32_t(position[kRight]);
    v.wallTop = int32_t(position[kTop]);
    v.wallBottom = int32_t(position[kBottom]);
    // Unlike the position, the crop is never refused here; it is only clamped into 0..INT32_MAX.
    const Rect crop = CropRect(TypedCrop());
    v.cropLeft = crop.left;
    v.cropTop = crop.top;
    v.cropRight = crop.right;
    v.cropBottom = crop.bottom;
    return v;
}

void CSetWindowDlg::OnOK()
{
    const auto values = ReadFields();
    if (!values)
        return;
    // m_values changes only when every position field passed.
    m_values = *values;
    accept();
}

CSetWindowDlgEx::CSetWindowDlgEx(QWidget* parent) : CSetWindowDlg(parent)
{
    area_ = new CWndBase(this);
    clip_ = new CSigSrcClipWnd(area_);
    // Only the extended dialog connects the preview button; the base constructor creates it
    // without a handler.
    connect(preview_, &QPushButton::clicked, this, [this] { SendPreview(); });
    // Only the operator's typing moves the crop window: the dialog's own
    // writes to the fields must not, or a drag would be undone by rounding.
    for (int f = kCropLeft; f <= kCropBottom; ++f)
        connect(edits_[f], &QLineEdit::textEdited, this, [this] { PlaceClipWindow(); });
    // Each notification carries a code and two numbers: a position for kMoved and a size for
    // kSized.
    connect(clip_, &CSigSrcClipWnd::notify, this, [this](const ui::Notify& n) { OnClipNotify(n.code, n.p0, n.p1); });
}

void CSetWindowDlgEx::SetLimits(int32_t width, int32_t height, int32_t rate)
{
    // A zero in any of the three keeps all three at their defaults of 1920 x 1080 at 60.
    if (width == 0 || height == 0 || rate == 0)
        return;
    width_ = width;
    height_ = height;
    rate_ = rate;
}

void CSetWindowDlgEx::OnInitDialog()
{
    CSetWindowDlg::OnInitDialog();
    // Saved for OnCancel, which puts it back into m_values and the fields.
    opening_ = m_values;
    // The dialog is widened after the base init, and the preview area lies in the added 400
    // pixels.
    setFixedSize(kBaseWidth + kWiden, kBaseHeight);
    area_->backColor = kAreaColour;
    area_->frameWidth = 0;
    area_->Create(ui::fromQRect(kPreviewArea), this, 0);
    clip_->backColor = kClipFill;
    clip_->frameColor = kClipFrame;
    clip_->frameWidth = kClipFrameWidth;
    // The source size is read here at opening, so SetLimits must be called before the dialog opens
    // to affect the crop window and the preview scale.
    clip_->sourceWidth = width_;
    clip_->sourceHeight = height_;
    // The crop window covers the whole area when it is created; PlaceClipWindow then moves it to
    // the typed crop.
    clip_->Create(Rect{0, 0, kPreviewArea.width(), kPreviewArea.height()}, Rect{}, area_, kClipId);
    PlaceClipWindow();
}

CropPreview CSetWindowDlgEx::Preview() const
{
    // Scales between the source's pixels and the preview area, for example 1920 x 1080 onto 370 x
    // 255.
    return CropPreview(Size{width_, height_}, Size{kPreviewArea.width(), kPreviewArea.height()});
}

CropEdges CSetWindowDlg::TypedCrop() const
{
    return CropEdges{ParseSaturatedField(edits_[kCropLeft]->text()), ParseSaturatedField(edits_[kCropTop]->text()),
                     ParseSaturatedField(edits_[kCropRight]->text()), ParseSaturatedField(edits_[kCropBottom]->text())};
}

void CSetWindowDlgEx::PlaceClipWindow()
{
    // Turns the typed crop into preview coordinates and moves the crop window there; this runs at
    // init and on typing, never on the dialog's own writes to the fields.
    MoveWindow(*clip_, Preview().ToArea(TypedCrop()));
}

void CSetWindowDlgEx::OnClipNotify(int code, int p0, int p1)
{
    // Only the operator's drag is an edit. The window also reports where
    // the dialog put it, and a hidden one does so late, when it shows:
    // taken as a drag, the crop would move by the preview's rounding.
    if (code != CSigSrcClipWnd::kDragEnded && !clip_->Dragging())
        return;
    // The current crop is read back from the fields rather than kept elsewhere, so the fields
    // remain the one record of the crop.
    const Rect crop = CropRect(TypedCrop());
    Rect next = crop;
    switch (code) {
    // The preview turns the window's new position or size into a crop in source pixels, starting
    // from the current crop.
    case CSigSrcClipWnd::kMoved: next = Preview().Moved(crop, Point{p0, p1}); break;
    case CSigSrcClipWnd::kSized: next = Preview().Sized(crop, Size{p0, p1}); break;
    case CSigSrcClipWnd::kDragEnded:
        // A drag's end sends the fields as they stand, and only while live preview is on; the
        // moves during the drag have already written them.
        if (m_bLivePreview)
            SendPreview();
        return;
    default: return;
    }
    // setText does not emit textEdited, so these writes do not move the crop window back through
    // PlaceClipWindow.
    edits_[kCropLeft]->setText(QString::number(next.left));
    edits_[kCropTop]->setText(QString::number(next.top));
    edits_[kCropRight]->setText(QString::number(next.right));
    edits_[kCropBottom]->setText(QString::number(next.bottom));
}

void CSetWindowDlgEx::SendPreview()
{
    const auto values = ReadFields();
    // Nothing is sent when a position field is refused or when no receiver is set.
    if (values && m_preview)
        m_preview(*values);
}

void CSetWindowDlgEx::OnCancel()
{
    // The member and the fields both return to the opening values, so a caller reading m_values
    // after Cancel sees what the dialog opened with.
    m_values = opening_;
    ShowValues(opening_);
    reject();
}
