/*
 * Two password dialogs and the functions that open them. CPasswordDlg hands the typed text and the
 * expected password to TryPassword and closes only when it succeeds. CResetPasswordDlg checks the
 * new password against its repeat with NewPasswordProblem, then stores it in the config under
 * kPasswordKey. AskOperationPassword skips the dialog when IsPasswordAccepted already holds.
 */
#include "dialogs/password_dlg.h"

#include "core/config.h"
#include "dialogs/dialog_support.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/password_check.h"
#include "platform/ui/modal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* HiddenEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The dialog's fields above the OK / Cancel row.
QFormLayout* FormWithButtons(CModalDialog& dialog, QHBoxLayout* row)
{
    // The vertical layout is installed on the dialog with the form above the button row; the
    // caller adds its own fields and then fills the row.
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    layout->addLayout(row);
    return form;
}
} // namespace

CPasswordDlg::CPasswordDlg(const QString& expected, QWidget* parent) : CModalDialog(parent), expected_(expected)
{
    auto* row = new QHBoxLayout;
    QFormLayout* form = FormWithButtons(*this, row);
    edit_ = HiddenEdit(this);
    form->addRow(Tr("密码:"), edit_);
    MakeOkCancel(row);
}

void CPasswordDlg::OnInitDialog()
{
    setWindowTitle(Tr("密码输入窗口"));
}

void CPasswordDlg::OnOK()
{
    // On a wrong password the dialog stays open with a message, so the user can try again.
    if (TryPassword(edit_->text().toStdString(), expected_.toStdString())) {
        accept();
        return;
    }
    ui::inform(this, Tr(dlgtext::kWrongPassword));
}

CResetPasswordDlg::CResetPasswordDlg(QWidget* parent) : CModalDialog(parent)
{
    auto* row = new QHBoxLayout;
    QFormLayout* form = FormWithButtons(*this, row);
    password_ = HiddenEdit(this);
    repeat_ = HiddenEdit(this);
    form->addRow(Tr("新密码:"), password_);
    form->addRow(Tr("确认密码:"), repeat_);
    MakeOkCancel(row);
}

void CResetPasswordDlg::OnInitDialog()
{
    setWindowTitle(Tr("修改密码"));
}

void CResetPasswordDlg::OnOK()
{
    const std::string password = password_->text().toStdString();
    // A problem text from the check is shown translated and the dialog stays open; nothing is
    // stored.
    if (const auto problem = NewPasswordProblem(password, repeat_->text().toStdString())) {
        ui::inform(this, Tr(*problem));
        return;
    }
    SetConfigString(kPasswordKey, password);
    accept();
}

bool AskOperationPassword(QWidget* parent, const QString& expected)
{
    if (!IsPasswordAccepted()) {
        CPasswordDlg dialog(expected, parent);
        dialog.DoModal();
    }
    // The result is read from IsPasswordAccepted after the dialog, not taken from DoModal's return
    // value.
    return IsPasswordAccepted();
}

bool AskOperationPassword(QWidget* parent)
{
    return AskOperationPassword(parent, QString::fromStdString(OperationPassword()));
}

void OnResetPassword(QWidget* parent)
{
    CResetPasswordDlg dialog(parent);
    dialog.DoModal();
}
