/*
 * The logo OSD dialog: show or hide, a transparent background, top and left position, caption and
 * background colours, and a logo picture. Its state lives in public fields. OnInitDialog copies
 * those fields into the controls. TakeValues copies the controls back, either silently keeping old
 * values for bad fields or reporting the first bad field and stopping. ShowColours repaints the
 * swatches and logo preview from the fields. m_notify is called after each change so the opener
 * can preview it.
 */
#include "dialogs/osd_config_dlg.h"

#include "dialogs/dialog_support.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/field_check.h"
#include "plan/osd_picture.h"
#include "platform/ui/modal.h"
#include "uikit/digit_filter.h"
#include "views/view_manager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Object names of the eight edits, in the order FieldValues and TakeValues index them: top, left,
// caption red, green, blue, then background red, green, blue.
constexpr int kEditIds[] = {1094, 1095, 1098, 1099, 1100, 1091, 1096, 1097};
constexpr QSize kSwatchSize(40, 22);
} // namespace

void CColourSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only as a left-button release inside the swatch.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

COSDConfig::COSDConfig(QWidget* parent) : CModalDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    shown_ = new QRadioButton(this);
    shown_->setObjectName(QStringLiteral("1089"));
    hidden_ = new QRadioButton(this);
    hidden_->setObjectName(QStringLiteral("1090"));
    showGroup_ = new QButtonGroup(this);
    // The button ids 0 and 1 match the m_nShow values.
    showGroup_->addButton(shown_, 0);
    showGroup_->addButton(hidden_, 1);
    transparent_ = new QCheckBox(this);
    transparent_->setObjectName(QStringLiteral("1093"));
    top->addWidget(shown_);
    top->addWidget(hidden_);
    top->addWidget(transparent_);
    top->addStretch();
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    for (int e = 0; e < kEditCount; ++e) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kEditIds[e]));
        edit->setFixedWidth(50);
        FilterDigits(edit);
        edits_[e] = edit;
    }
    grid->addWidget(new QLabel(Tr("上："), this), 0, 0);
    grid->addWidget(edits_[kTop], 0, 1);
    grid->addWidget(new QLabel(Tr("左："), this), 0, 2);
    grid->addWidget(edits_[kLeft], 0, 3);
    const char* const rows[] = {"字幕颜色", "背景颜色"};
    captionSwatch_ = new CColourSwatch(this);
    captionSwatch_->setObjectName(QStringLiteral("1102"));
    backSwatch_ = new CColourSwatch(this);
    backSwatch_->setObjectName(QStringLiteral("1101"));
    CColourSwatch* swatches[] = {captionSwatch_, backSwatch_};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(new QLabel(Tr(rows[row]), this), row + 1, 0);
        for (int c = 0; c < 3; ++c)
            grid->addWidget(edits_[kCaptionRed + row * 3 + c], row + 1, 1 + c);
        swatches[row]->setFixedSize(kSwatchSize);
        grid->addWidget(swatches[row], row + 1, 4);
    }
    layout->addLayout(grid);

    logoPreview_ = new CStaticColorWnd(this);
    logoPreview_->setObjectName(QStringLiteral("1103"));
    // The preview is the OSD's largest size, with the picture source covering all of it.
    logoPreview_->setFixedSize(kOsdMaxWidth, kOsdMaxHeight);
    logoPreview_->pictureSource = Rect{0, 0, kOsdMaxWidth, kOsdMaxHeight};
    layout->addWidget(logoPreview_);

    auto* row = new QHBoxLayout;
    load_ = new QPushButton(this);
    load_->setObjectName(QStringLiteral("1078"));
    load_->setAutoDefault(false);
    row->addWidget(load_);
    MakeOkCancel(row);
    layout->addLayout(row);

    connect(showGroup_, &QButtonGroup::idClicked, this, [this] { Notify(); });
    connect(transparent_, &QCheckBox::clicked, this, [this] { Notify(); });
    // Only the six colour edits are connected. textEdited fires on typing but not on setText, so
    // the setText calls in OnSwatch and OnInitDialog do not come back here.
    for (int e = kCaptionRed; e <= kBackBlue; ++e)
        connect(edits_[e], &QLineEdit::textEdited, this, [this, e] { OnColourEdited(Edit(e)); });
    connect(captionSwatch_, &CColourSwatch::clicked, this, [this] { OnSwatch(true); });
    connect(backSwatch_, &CColourSwatch::clicked, this, [this] { OnSwatch(false); });
    connect(load_, &QPushButton::clicked, this, [this] { OnLoadPicture(); });
}

void COSDConfig::SetOsdData(std::shared_ptr<tagOSD_DATA_EX2> osd)
{
    // A null pointer leaves m_logo as it was.
    osd_ = std::move(osd);
    if (osd_)
        m_logo = *osd_;
}

void COSDConfig::OnInitDialog()
{
    setWindowTitle(Tr("台标设置"));
    shown_->setText(Tr("启用"));
    hidden_->setText(Tr("禁用"));
    transparent_->setText(Tr("背景透明"));
    load_->setText(Tr("加载图片"));
    (m_nShow == 1 ? hidden_ : shown_)->setChecked(true);
    transparent_->setChecked(m_bTransparent);
    const auto values = FieldValues();
    for (int e = 0; e < kEditCount; ++e)
        edits_[e]->setText(QString::number(values[size_t(e)]));
    ShowColours();
}

std::array<int, COSDConfig::kEditCount> COSDConfig::FieldValues() const
{
    return {m_nTop,
            m_nLeft,
            ui::redOf(m_captionColour),
            ui::greenOf(m_captionColour),
            ui::blueOf(m_captionColour),
            ui::redOf(m_backColour),
            ui::greenOf(m_backColour),
            ui::blueOf(m_backColour)};
}

bool COSDConfig::TakeValues(bool report)
{
    m_nShow = hidden_->isChecked() ? 1 : 0;
    m_bTransparent = transparent_->isChecked();
    std::array<std::optional<int64_t>, kEditCount> typed;
    bool all = true;
    for (int e = 0; e < kEditCount; ++e) {
        // Top and left range up to kMaxPosition; each colour part ranges from 0 to 255.
        const int64_t max = e <= kLeft ? kMaxPosition : 255;
        typed[size_t(e)] = report ? TakeNumberField(this, edits_[e], 0, max) : ParseIntField(edits_[e]->text(), 0, max);
        if (typed[size_t(e)])
            continue;
        // When reporting, the first bad field returns at once. m_nShow and m_bTransparent are
        // already stored by then, but none of the numbers are.
        if (report)
            return false;
        all = false;
    }
    // A bad field keeps the current value. For a caption colour of (10, 20, 30) with green typed
    // as "300" and red as "5", the result is (5, 20, 30).
    auto take = [&](int e, int current) { return typed[size_t(e)] ? int(*typed[size_t(e)]) : current; };
    m_nTop = take(kTop, m_nTop);
    m_nLeft = take(kLeft, m_nLeft);
    m_captionColour =
        ui::rgb(take(kCaptionRed, ui::redOf(m_captionColour)), take(kCaptionGreen, ui::greenOf(m_captionColour)),
                take(kCaptionBlue, ui::blueOf(m_captionColour)));
    m_backColour = ui::rgb(take(kBackRed, ui::redOf(m_backColour)), take(kBackGreen, ui::greenOf(m_backColour)),
                           take(kBackBlue, ui::blueOf(m_backColour)));
    // False when any field fell back, even though every valid field has been stored.
    return all;
}

void COSDConfig::ShowColours()
{
    captionSwatch_->color = m_captionColour;
    backSwatch_->color = m_backColour;
    captionSwatch_->update();
    backSwatch_->update();
    logoPreview_->picture = m_logo.bitmap;
    // An empty bitmap turns the preview's picture off.
    logoPreview_->pictureOn = !m_logo.bitmap.empty();
    logoPreview_->update();
}

void COSDConfig::Notify()
{
    // A radio or check change only takes the values silently and notifies; the swatches are not
    // repainted.
    TakeValues(false);
    if (m_notify)
        m_notify(*this);
}

void COSDConfig::OnColourEdited(Edit e)
{
    const QString text = edits_[e]->text();
    // Non-empty text outside 0 to 255 is refused, and the field shows its last taken value again.
    if (!text.isEmpty() && !ParseIntField(text, 0, 255)) {
        RefuseChange(this, edits_[e], RangeMessage(0, 255), QString::number(FieldValues()[size_t(e)]));
        return;
    }
    // A field emptied to be typed over waits; OK tells it if left so.
    if (!TakeValues(false))
        return;
    ShowColours();
    if (m_notify)
        m_notify(*this);
}

void COSDConfig::OnSwatch(bool caption)
{
    TakeValues(false);
    // The values are taken first so the chooser starts from the colour the edits show now.
    const auto chosen = ui::chooseColour(this, caption ? m_captionColour : m_backColour);
    if (!chosen)
        return;
    (caption ? m_captionColour : m_backColour) = *chosen;
    const int first = caption ? kCaptionRed : kBackRed;
    edits_[first]->setText(QString::number(ui::redOf(*chosen)));
    edits_[first + 1]->setText(QString::number(ui::greenOf(*chosen)));
    edits_[first + 2]->setText(QString::number(ui::blueOf(*chosen)));
    ShowColours();
    if (m_notify)
        m_notify(*this);
}

void COSDConfig::OnLoadPicture()
{
    const QString path = ChooseBitmapFile(this);
    if (path.isEmpty())
        return;
    // Any nonzero result is reported and leaves the preview unredrawn. A loaded logo reaches
    // m_notify only with the next change.
    if (OsdRecordFromPicture(m_logo, path.toStdString()) != 0) {
        ui::inform(this, Tr(dlgtext::kPictureFailed));
        return;
    }
    ShowColours();
}

void COSDConfig::OnOK()
{
    // With report on, the first bad field is told and the dialog stays open.
    if (!TakeValues(true))
        return;
    accept();
}
