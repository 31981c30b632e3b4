/*
 * Draws the list panes' shared look and lays it out: the pane owns its buttons as Qt children and
 * points at a sheet it does not create. Each resize runs RecalcLayout, which places the buttons
 * with TitleButtonRects, puts the sheet under the band and widens the fill column with
 * FillColumnWidth. Every button click reaches OnCommand.
 */
#include "frame/titled_pane.h"

#include <QApplication>
#include <QPainter>

#include "context/context.h"
#include "core/language_tr.h"
#include "frame/main_frame.h"
#include "plan/plan_manager.h"
#include "platform/ui/gdi_paint.h"
#include "platform/ui/rect_convert.h"
#include "uikit/res_path.h"
#include "uikit/ui_button.h"
#include "uikit/ui_resource_cache.h"
#include "uikit/ui_sheet_ctrl.h"

namespace panelook {

// Buttons are placed right to left, starting from the right gap. Example: width 200 and count 2
// give top 2, then {174,2,194,22} for index 1 and {151,2,171,22} for index 0. A negative count
// yields an empty vector.
std::vector<Rect> TitleButtonRects(int width, int count)
{
    std::vector<Rect> rects(size_t(std::max(count, 0)));
    const int top = kBandHeight / 2 - kButtonSize / 2;
    int right = width - kButtonRightGap;
    for (int i = count - 1; i >= 0; --i) {
        rects[size_t(i)] = Rect{right - kButtonSize, top, right, top + kButtonSize};
        right -= kButtonSize + kButtonGap;
    }
    return rects;
}

// Example: width 300, fixed 120 and rows that overflow give 300 - 120 - 18 = 162.
int FillColumnWidth(int width, int fixed, bool allRowsFit)
{
    return width - fixed - (allRowsFit ? 0 : kScrollBarRoom);
}

void SetUpSheet(CUiSheetCtrl& sheet, std::uint32_t style, int headerHeight, int rowHeight)
{
    sheet.SetStyle(style);
    sheet.SetHeaderHeight(headerHeight);
    sheet.SetDefaultRowHeight(rowHeight);
    sheet.SetHeaderFont(GetUiFont12());
    sheet.SetItemFont(GetUiFont12());
}

} // namespace panelook

// Ancestors are searched first, so a docked pane finds its own frame. Only when none of them is a
// CMainFrame is the first top-level CMainFrame taken.
CMainFrame* PaneMainFrame(const QWidget* pane)
{
    for (const QWidget* w = pane; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CMainFrame*>(const_cast<QWidget*>(w)))
            return frame;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(w))
            return frame;
    return nullptr;
}

CUiTitledPane::CUiTitledPane(const QString& title, QWidget* parent) : QWidget(parent), m_strTitle(title)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the band and the sheet cover everything
}

CUiButton* CUiTitledPane::Button(int id) const
{
    for (CUiButton* button : m_buttons)
        if (button->Id() == id)
            return button;
    return nullptr;
}

void CUiTitledPane::SetSheet(CUiSheetCtrl* sheet, int fillColumn, int fixedWidth)
{
    m_pSheet = sheet;
    m_nFillColumn = fillColumn;
    m_nFixedWidth = fixedWidth;
}

CUiButton* CUiTitledPane::AddButton(int id, const char* tip, const char* image)
{
    return AddButton(id, Tr(tip), image);
}

CUiButton* CUiTitledPane::AddButton(int id, const QString& tip, const char* image)
{
    // The pane is the button's Qt parent. The button waits at the origin until RecalcLayout places
    // it, and its click carries the id captured here.
    auto* button = new CUiButton(this);
    button->Create(id, Rect{0, 0, panelook::kButtonSize, panelook::kButtonSize}, this);
    button->SetToolTipText(tip);
    button->LoadImage(ui::resPath(image));
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    m_buttons.push_back(button);
    return button;
}

void CUiTitledPane::RecalcLayout()
{
    const std::vector<Rect> rects = panelook::TitleButtonRects(width(), int(m_buttons.size()));
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(ui::toQRect(rects[i]));
    // The sheet's height is clamped at zero for panes shorter than the band. The column is fitted
    // only after the sheet has its new size, so AllRowsFit is asked at that size.
    if (m_pSheet) {
        m_pSheet->setGeometry(0, m_nBandHeight, width(), std::max(height() - m_nBandHeight, 0));
        m_pSheet->Refresh();
    }
    FitColumn();
    update();
}

void CUiTitledPane::FitColumn()
{
    // Nothing is done without a sheet, or while the fill column index is not below the sheet's
    // column count.
    if (!m_pSheet || m_nFillColumn >= m_pSheet->GetColumnCount())
        return;
    m_pSheet->SetColumnWidth(m_nFillColumn, panelook::FillColumnWidth(width(), m_nFixedWidth, m_pSheet->AllRowsFit()));
}

void CUiTitledPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Rect band{0, 0, width(), m_nBandHeight};
    ui::fillRect(p, band, m_clrBand);
    p.setFont(GetUiFont12());
    p.setPen(ui::toQColor(m_clrTitle));
    ui::drawTextWin(p, Rect{band.left + panelook::kTitleIndent, band.top, band.right, band.bottom}, m_strTitle,
                    ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    p.setPen(ui::toQColor(m_clrLine));
    ui::drawLineWin(p, band.left, band.bottom - 1, band.right, band.bottom - 1);
}

void CUiTitledPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

std::shared_ptr<CQelPlan> CUiPlanPane::Plan() const
{
    std::shared_ptr<CQelPlan> plan;
    // Id 0 means no plan is followed. The plan is looked up on each call, so a plan the manager no
    // longer finds gives null.
    if (m_nPlanId == 0 || !CQelContext::GetPlanMan()->FindPlanById(m_nPlanId, plan))
        return nullptr;
    return plan;
}
