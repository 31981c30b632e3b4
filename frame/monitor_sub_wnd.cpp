/*
 * Builds a side pane holding a tree with one top-level item per matrix kind, each with
 * kMatrixCount numbered children. The tree is filled once at construction. RecalcLayout lets the
 * base bar lay itself out first and then stretches the tree over the bar's inner rectangle.
 */
#include "frame/monitor_sub_wnd.h"

#include <QTreeWidget>

#include "core/language_tr.h"
#include "platform/ui/rect_convert.h"
#include "uikit/ui_resource_cache.h"

namespace {
constexpr int kTreeId = 101;
constexpr int kItemHeight = 20;
constexpr const char* kMatrixKinds[] = {"DVI矩阵", "VGA矩阵", "VIDEO矩阵", "RGB矩阵"};
} // namespace

CUiMonitorSubWnd::CUiMonitorSubWnd(QWidget* parent) : CUiCtrlBarSubWnd(parent)
{
    m_nMargin = 2;
    m_pTree = new QTreeWidget(this);
    // The numeric id is kept as the tree's object name, so the widget can be found by that id as a
    // string.
    m_pTree->setObjectName(QString::number(kTreeId));
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    m_pTree->setFont(GetUiFont12());
    m_pTree->setUniformRowHeights(true);
    // Uniform row heights together with the style sheet's item height give every row kItemHeight
    // pixels.
    m_pTree->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(kItemHeight));
    for (const char* kind : kMatrixKinds) {
        const QString name = Tr(kind);
        auto* top = new QTreeWidgetItem(m_pTree, QStringList{name});
        // Each child is the translated kind name followed by its number, running from 1 to
        // kMatrixCount inclusive.
        for (int n = 1; n <= kMatrixCount; ++n)
            new QTreeWidgetItem(top, QStringList{name + QString::number(n)});
    }
}

void CUiMonitorSubWnd::RecalcLayout()
{
    CUiCtrlBarSubWnd::RecalcLayout();
    // The tree is only resized here, so it follows the pane after every layout pass of the base
    // class.
    if (m_pTree)
        m_pTree->setGeometry(ui::toQRect(InnerRect()));
}
