/*
 * Edits a sheet's cells in place. EditCell lays a hidden line edit over an editable cell, records
 * the edit by row item and column identity plus a serial number, and reports the start. When the
 * editor loses the focus it queues a commit tagged with that serial; the commit runs only if the
 * same edit is still open. It then finds the row and column again and stores the text. Each delete
 * override closes an open edit whose row or column is about to go, so no text is stored into a
 * removed cell.
 */
#include "uikit/ui_edit_sheet_ctrl.h"

#include "platform/ui/post_to_ui.h"
#include "platform/ui/rect_convert.h"

#include <QKeyEvent>

CUiSheetEdit::CUiSheetEdit(CUiEditSheetCtrl* sheet) : QLineEdit(sheet), sheet_(sheet) {}

void CUiSheetEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Leaving the editor is what commits.
        sheet_->setFocus(Qt::OtherFocusReason);
        // Accepted and returned without calling the base, so QLineEdit never handles this Enter
        // itself; the focus change alone ends the edit.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CUiSheetEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The editor's own context menu takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason)
        sheet_->RequestCommit();
}

CUiEditSheetCtrl::CUiEditSheetCtrl(QWidget* parent) : CUiSheetCtrl(parent)
{
    // A child of the sheet, hidden until EditCell places it over a cell.
    editor_ = new CUiSheetEdit(this);
    editor_->setFont(font());
    editor_->hide();
}

CUiEditSheetCtrl::~CUiEditSheetCtrl()
{
    // Gone before the sheet's bases, so its loss of focus asks nothing of them.
    edit_.open = false;
    delete editor_;
}

void CUiEditSheetCtrl::DrawHoverCross(int, int) {}

int CUiEditSheetCtrl::ColumnIndex(const SheetColumn* column) const
{
    // A linear search over the header; -1 once the column is no longer in it.
    for (int i = 0; i < GetColumnCount(); ++i)
        if (Header().At(i) == column)
            return i;
    return -1;
}

void CUiEditSheetCtrl::RowDoubleClicked(int row, int column)
{
    EditCell(row, column, GetItemText(row, column));
}

bool CUiEditSheetCtrl::EditCell(int row, int column, const QString& text)
{
    const CSItem* item = Row(row);
    if (edit_.open) {
        // The commit queued when the editor lost the focus has not run yet:
        // finish that edit before this one takes the editor.
        CommitEdit();
        // The row is found again by its item, since the commit's notification may have moved or
        // removed rows; a row that is gone ends this edit too.
        if ((row = IndexOf(item)) < 0)
            return false;
    }
    const SheetColumn* col = Header().At(column);
    Rect cell;
    if (!col || !(col->flags & kColumnEditable) || !GetCellRect(row, column, cell))
        return false;
    editor_->setFont(ItemFont());
    // Inset one pixel on every side: a cell {10, 20, 110, 40} gets the editor at {11, 21, 109,
    // 39}, 98 by 18.
    editor_->setGeometry(ui::toQRect(Rect{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1}));
    editor_->setText(text);
    editor_->selectAll();
    edit_ = Edit{item, col, true, edit_.serial + 1};
    const std::uint64_t serial = edit_.serial;
    Notify(SheetNotify{kSheetEditStarted, row, column, 0, 0, 0});
    if (!edit_.open || edit_.serial != serial)
        return false; // the owner deleted the row or column meanwhile
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
    return true;
}

void CUiEditSheetCtrl::RequestCommit()
{
    if (!edit_.open)
        return;
    const std::uint64_t serial = edit_.serial;
    // Deferred, so the commit runs after the focus change completes; an edit opened before it runs
    // has a new serial, and this request then does nothing.
    ui::postToUi(this, [this, serial] { OnCommitRequest(serial); });
}

void CUiEditSheetCtrl::OnCommitRequest(std::uint64_t serial)
{
    if (edit_.open && edit_.serial == serial)
        CommitEdit();
}

void CUiEditSheetCtrl::CloseEdit()
{
    edit_.open = false;
    edit_.row = nullptr;
    edit_.column = nullptr;
    if (editor_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor_->hide();
}

void CUiEditSheetCtrl::CommitEdit()
{
    // A copy, because CloseEdit clears the row and column it still needs.
    const Edit edit = edit_;
    CloseEdit();
    // An edit already closed is not committed twice, e.g. FinishEdit after the queued commit.
    if (!edit.open)
        return;
    const int row = IndexOf(edit.row);
    const int column = ColumnIndex(edit.column);
    if (row < 0 || column < 0)
        return;
    SetItemText(row, column, editor_->text());
    Notify(SheetNotify{kSheetEditCommitted, row, column, 0, 0, 0});
}

bool CUiEditSheetCtrl::DeleteColumn(int column)
{
    // Closed before the base removes the column, while the column's pointer still matches.
    if (edit_.open && Header().At(column) == edit_.column)
        CloseEdit();
    return CUiSheetCtrl::DeleteColumn(column);
}

int CUiEditSheetCtrl::DeleteAllColumns(bool alsoRows)
{
    if (edit_.open)
        CloseEdit();
    return CUiSheetCtrl::DeleteAllColumns(alsoRows);
}

bool CUiEditSheetCtrl::DeleteRow(int row)
{
    if (edit_.open && Row(row) == edit_.row)
        CloseEdit();
    return CUiSheetCtrl::DeleteRow(row);
}

int CUiEditSheetCtrl::DeleteAllRows()
{
    if (edit_.open)
        CloseEdit();
    return CUiSheetCtrl::DeleteAllRows();
}
