#pragma once
// The general name prompt: a caption, a prompt, the name and an optional
// mark left of the edit. It accepts any text, the empty one too, unless
// the opener gives a check.
#include "dialogs/dialog_support.h"
#include "dialogs/modal_dialog.h"

class QLabel;
class QLineEdit;

class CNameDlg : public CModalDialog {
    Q_OBJECT
public:
    explicit CNameDlg(QWidget* parent = nullptr);

    // Set by the opener before DoModal.
    QString m_strCaption;
    QString m_strPrompt;
    QString m_strName;
    QString m_strMark;
    // A name it refuses is told and the dialog stays open.
    NameCheck m_checkName;

    QString GetName() const { return m_strName; }

    QLineEdit* NameEdit() const { return edit_; }
    QLabel* MarkLabel() const { return mark_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* prompt_ = nullptr;
    QLabel* mark_ = nullptr;
    QLineEdit* edit_ = nullptr;
};
