/*
 * DoModal keeps the order every dialog relies on. OnInitDialog fills the controls first,
 * FitTextsToLanguage then sizes them to those texts, and only then does the modal run start.
 * MakeOkCancel makes the two buttons and routes their clicks to the overridable OnOK and OnCancel.
 */
#include "dialogs/modal_dialog.h"

#include "dialogs/dialog_support.h"
#include "platform/ui/modal.h"
#include "uikit/text_fit.h"

#include <QBoxLayout>
#include <QPushButton>

int CModalDialog::DoModal()
{
    OnInitDialog();
    // This runs after OnInitDialog, so the texts being fitted are the ones just set.
    FitTextsToLanguage(*this);
    return ui::runDialog(*this);
}

void CModalDialog::MakeOkCancel(QBoxLayout* row)
{
    ok_ = new QPushButton(Tr("确定"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(Tr("取消"), this);
    if (row) {
        row->addStretch();
        row->addWidget(ok_);
        row->addWidget(cancel_);
    }
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void FitTextsToLanguage(QWidget& window)
{
    // Mode 0 keeps the layout exactly as drawn; any other mode widens controls to fit their texts.
    if (qel::CLanguageTr::get_instance().GetMode() != 0)
        ui::FitTexts(window);
}
