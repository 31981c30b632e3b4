/*
 * Builds a fixed about box: a translated title and version line above a right-aligned OK button
 * that accepts the dialog. FitTextsToLanguage runs last, once every text is in place.
 */
#include "frame/about_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/language_tr.h"
#include "dialogs/modal_dialog.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Tr("关于 Tavrix"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr("Tavrix 1.0 版"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(Tr("确定"), this);
    ok_->setDefault(true);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    FitTextsToLanguage(*this);
}
