#pragma once
// The LED wall wizard: rows, columns, pixel sizes and screen outputs on its
// first page, monitor outputs on its second. It works on a copy of the
// processor's wall, which reaches the processor and its file only when
// "完成" passes every check.
#include <QWizard>
#include <QWizardPage>
#include <array>
#include <memory>

#include "dialogs/wall_setup_core.h"

class CQelProcessor;
class CSpinButtonCtrl;
class CUiVideoWallWnd;
class QLabel;
class QLineEdit;
namespace ui {
struct Notify;
}

class CSetLEDVideoWallPropertySheet;

// A page of the wizard: filled once when first shown, refreshed each time
// it becomes the current page.
class CLedWallPage : public QWizardPage {
    Q_OBJECT
public:
    using QWizardPage::QWizardPage;
    void Activate();

protected:
    virtual void OnInitDialog() = 0;
    virtual void OnSetActive() = 0;
    CSetLEDVideoWallPropertySheet& Sheet() const;
    LedWallDraft& Draft() const;
    // Sets an edit's text without its change handler running.
    void PutText(QLineEdit* edit, const QString& text);
    // Shows what the draft holds in an edit that reads otherwise, as one
    // left empty does.
    void ShowValue(QLineEdit* edit, int32_t value);

    bool filling_ = false;

private:
    bool initialised_ = false;
};

class CSetLEDVideoWallStep3PageEx : public CLedWallPage {
    Q_OBJECT
public:
    static constexpr int kGridId = 100;
    explicit CSetLEDVideoWallStep3PageEx(QWidget* parent = nullptr);

    QLineEdit* Edit(LedWallEdit which) const { return edits_[size_t(which)]; }
    QLineEdit* ColumnWidthEdit() const { return Edit(LedWallEdit::ColWidth); }
    QLineEdit* RowHeightEdit() const { return Edit(LedWallEdit::RowHeight); }
    QLineEdit* RowsEdit() const { return Edit(LedWallEdit::Rows); }
    QLineEdit* ColsEdit() const { return Edit(LedWallEdit::Cols); }
    QLabel* WallHeightLabel() const { return wallHeight_; }
    QLabel* WallWidthLabel() const { return wallWidth_; }
    QLabel* InfoLabel() const { return info_; }
    CUiVideoWallWnd* Grid() const { return grid_; }
    WallCell SelectedCell() const { return {selRow_, selCol_}; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;

private:
    void OnGridNotify(const ui::Notify& n);
    // Takes what was typed into an edit, or refuses it and shows again
    // what the draft holds; a field emptied to be typed over waits.
    void OnEditChanged(LedWallEdit which);
    void ShowDraft(LedWallEdit which);
    void ShowSelectedSizes();
    void ShowTotals();
    void RefreshGrid();

    std::array<QLineEdit*, 4> edits_{};
    CSpinButtonCtrl* rowsSpin_ = nullptr;
    CSpinButtonCtrl* colsSpin_ = nullptr;
    QLabel* wallHeight_ = nullptr;
    QLabel* wallWidth_ = nullptr;
    QLabel* info_ = nullptr;
    CUiVideoWallWnd* grid_ = nullptr;
    int32_t selRow_ = 0;
    int32_t selCol_ = 0;
};

class CSetLEDVideoWallStep4Page : public CLedWallPage {
    Q_OBJECT
public:
    static constexpr int kGridId = 101;
    explicit CSetLEDVideoWallStep4Page(QWidget* parent = nullptr);

    QLineEdit* CountEdit() const { return count_; }
    CUiVideoWallWnd* Grid() const { return grid_; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;

private:
    void OnCountChanged();
    void OnGridNotify(const ui::Notify& n);

    QLabel* label_ = nullptr;
    QLineEdit* count_ = nullptr;
    CUiVideoWallWnd* grid_ = nullptr;
};

class CSetLEDVideoWallPropertySheet : public QWizard {
    Q_OBJECT
public:
    CSetLEDVideoWallPropertySheet(const QString& caption, std::shared_ptr<CQelProcessor> processor,
                                  QWidget* parent = nullptr);
    ~CSetLEDVideoWallPropertySheet() override;

    void AddPage(CLedWallPage* page);
    int DoModal();

    const std::shared_ptr<CQelProcessor>& Processor() const { return processor_; }
    LedWallDraft& Draft() { return draft_; }
    QString Caption() const { return caption_; }

    void done(int result) override;

protected:
    void OnInitDialog();
    // The "完成" checks; on success the wall is written and saved.
    bool OnWizardFinish();

private:
    QString caption_;
    std::shared_ptr<CQelProcessor> processor_;
    LedWallDraft draft_;
};

// The wall set-up of the processor (command 1302, caption button 1 and
// the processor node's "设置屏幕墙"): the LED wizard on the LED kinds, the
// video wall dialog on the others. True only when the wizard ended with OK.
bool RunWallSetup(QWidget* parent, const std::shared_ptr<CQelProcessor>& processor);
