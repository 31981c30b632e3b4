/*
 * Sends test patterns to one output port of the selected processor: either a solid colour, typed
 * as R, G, B or picked in a colour dialog, or the normal picture. The sheet lists the processor's
 * outputs, and each row's value holds that output's id. While typing, the swatch keeps the last
 * fully valid colour; the test button rereads the fields, with range messages, before it sends.
 * Cancel, Escape and the close box all put every output back to the picture mode before the dialog
 * closes.
 */
#include "dialogs/test_output_dlg.h"
#include "context/context.h"

#include "core/text_helpers.h"
#include "dialogs/dialog_support.h"
#include "dialogs/field_check.h"
#include "model/processor.h"
#include "model/processor_jobs.h"
#include "model/sig_out.h"
#include "platform/ui/modal.h"
#include "uikit/digit_filter.h"
#include "uikit/ui_button.h"
#include "uikit/ui_sheet_ctrl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Mode values passed to SetTestPatternRequest: colour for the solid test, and picture for
// OnPictureOutput and for the reset on Cancel.
constexpr int kPatternColour = 1;
constexpr int kPatternPicture = 0;
constexpr std::array<int, 3> kEditIds{1068, 1069, 1070};
} // namespace

CTestOutputDlg::CTestOutputDlg(QWidget* parent) : CModalDialog(parent)
{
    auto* grid = new QGridLayout(this);
    sheet_ = new CUiSheetCtrl(this);
    sheet_->setObjectName(QStringLiteral("1074"));
    sheet_->setMinimumSize(180, 200);
    sheet_->SetHeaderBkColor(kListHeaderBack);
    sheet_->SetHeaderTextColor(kListHeaderText);
    // The sheet takes the left column across all six grid rows, and the prompt, three edits,
    // swatch and buttons fill rows 0 to 5 on its right.
    grid->addWidget(sheet_, 0, 0, 6, 1);

    prompt_ = new QLabel(this);
    grid->addWidget(prompt_, 0, 1, 1, 2);
    static const char* const kNames[] = {"R:", "G:", "B:"};
    for (size_t i = 0; i < edits_.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kEditIds[i]));
        // Three digits at most, so a field can hold 0..999; ShowColour and ReadColour refuse
        // anything above 255.
        edit->setMaxLength(3);
        FilterDigits(edit);
        grid->addWidget(new QLabel(QString::fromLatin1(kNames[i]), this), int(i) + 1, 1);
        grid->addWidget(edit, int(i) + 1, 2);
        edits_[i] = edit;
        // The handler is on textEdited rather than textChanged, because OnInitDialog and the
        // colour dialog set the text and update the swatch themselves.
        connect(edit, &QLineEdit::textEdited, this, [this] { ShowColour(); });
    }
    swatch_ = new CUiButton(this);
    swatch_->setObjectName(QStringLiteral("1071"));
    swatch_->setMinimumSize(60, 24);
    grid->addWidget(swatch_, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    test_ = new QPushButton(this);
    test_->setObjectName(QStringLiteral("1072"));
    picture_ = new QPushButton(this);
    picture_->setObjectName(QStringLiteral("1073"));
    buttons->addWidget(test_);
    buttons->addWidget(picture_);
    grid->addLayout(buttons, 5, 1, 1, 2);

    connect(swatch_, &CUiButton::clicked, this, [this] { OnChooseColour(); });
    connect(test_, &QPushButton::clicked, this, [this] { OnTestOutput(); });
    connect(picture_, &QPushButton::clicked, this, [this] { OnPictureOutput(); });
}

void CTestOutputDlg::OnInitDialog()
{
    prompt_->setText(Tr("请输入颜色值"));
    test_->setText(Tr("测试输出"));
    picture_->setText(Tr("图像输出"));
    sheet_->DeleteAllColumns(true);
    sheet_->InsertColumn(0, Tr("输出端口"), 0, 0, 160);
    if (const auto processor = SelectedProcessor()) {
        for (const auto& output : processor->GetSigOuts())
            sheet_->SetRowValue(sheet_->AddRow(sheet_->GetRowCount(), StdToCString(output->GetName())),
                                int(output->GetId()));
    }
    sheet_->UpdateLayout();
    sheet_->UpdateVScroll();
    // The dialog opens on pure red, 255, 0, 0.
    m_nRed = 255;
    m_nGreen = 0;
    m_nBlue = 0;
    edits_[0]->setText(QString::number(m_nRed));
    edits_[1]->setText(QString::number(m_nGreen));
    edits_[2]->setText(QString::number(m_nBlue));
    swatch_->SetFaceColor(ui::rgb(m_nRed, m_nGreen, m_nBlue));
}

void CTestOutputDlg::ShowColour()
{
    // While typing, the swatch keeps the last colour the edits gave: a
    // number out of range is told when the colour is taken.
    std::array<int, 3> values{};
    for (size_t i = 0; i < edits_.size(); ++i) {
        const auto value = ParseIntField(edits_[i]->text(), 0, 255);
        // An empty field or one out of range leaves all three colour members and the swatch
        // unchanged.
        if (!value)
            return;
        values[i] = int(*value);
    }
    m_nRed = values[0];
    m_nGreen = values[1];
    m_nBlue = values[2];
    swatch_->SetFaceColor(ui::rgb(m_nRed, m_nGreen, m_nBlue));
}

bool CTestOutputDlg::ReadColour()
{
    std::array<int, 3> values{};
    for (size_t i = 0; i < edits_.size(); ++i) {
        // Unlike ShowColour, this reports a bad field and stops at the first one; for example, 300
        // in G shows the 0..255 range message and nothing is sent.
        const auto value = TakeNumberField(this, edits_[i], 0, 255);
        if (!value)
            return false;
        values[i] = int(*value);
    }
    m_nRed = values[0];
    m_nGreen = values[1];
    m_nBlue = values[2];
    swatch_->SetFaceColor(ui::rgb(m_nRed, m_nGreen, m_nBlue));
    return true;
}

void CTestOutputDlg::OnChooseColour()
{
    // The colour dialog opens on black rather than on the current colour, and cancelling it
    // changes nothing.
    const auto chosen = ui::chooseColour(this, ui::rgb(0, 0, 0));
    if (!chosen)
        return;
    m_nRed = ui::redOf(*chosen);
    m_nGreen = ui::greenOf(*chosen);
    m_nBlue = ui::blueOf(*chosen);
    edits_[0]->setText(QString::number(m_nRed));
    edits_[1]->setText(QString::number(m_nGreen));
    edits_[2]->setText(QString::number(m_nBlue));
    swatch_->SetFaceColor(*chosen);
}

void CTestOutputDlg::SendToSelected(int mode, uint32_t colour)
{
    // Only the first selected row gets the pattern, even when several rows are selected.
    const auto rows = sheet_->GetSelectedRows();
    if (rows.empty()) {
        ui::inform(this, Tr("请选择输出端口！"));
        return;
    }
    // Without a selected processor nothing is sent and no message is shown.
    if (const auto processor = SelectedProcessor())
        processor->jobs().SetTestPatternRequest(uint32_t(sheet_->GetRowValue(rows.front())), mode, colour);
}

void CTestOutputDlg::OnTestOutput()
{
    if (ReadColour())
        SendToSelected(kPatternColour, TestPatternColour(m_nRed, m_nGreen, m_nBlue));
}

void CTestOutputDlg::OnPictureOutput()
{
    // The picture mode sends colour 0 and does not read the fields.
    SendToSelected(kPatternPicture, 0);
}

void CTestOutputDlg::OnCancel()
{
    if (const auto processor = SelectedProcessor()) {
        // Every output is reset, whether selected or not.
        for (const auto& output : processor->GetSigOuts())
            processor->jobs().SetTestPatternRequest(output->GetId(), kPatternPicture, 0);
    }
    // This calls QDialog::reject directly, because this class's own reject calls OnCancel and
    // would loop.
    QDialog::reject();
}

void CTestOutputDlg::reject()
{
    // Escape and the close box come here.
    OnCancel();
}

void RunTestOutput(QWidget* parent)
{
    CTestOutputDlg dialog(parent);
    dialog.DoModal();
}
