/*
 * Routes each message box, dialog, chooser and popup menu through a ModalHost that can be
 * replaced; the default host is a Qt one that builds popup menus from a MenuSpec. Each free
 * function counts itself in g_loops while it runs, so runningLoops tells how deeply the loops
 * nest. endInnermostLoop closes the menu the Qt host tracks in open_ and rejects the active modal
 * dialog. MenuEventRelay passes a running menu's keys and pointer moves on to a PopupWatcher.
 */
#include "platform/ui/modal.h"
#include "platform/ui/init_ui.h"

#include "platform/ui/virtual_key.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

namespace ui {
namespace {

// Once the menu shows, as a Down key does: the first enabled item becomes
// active and a sub-menu of it stays closed (making it active directly would
// open that).
void selectFirstItem(QMenu& menu)
{
    // The call is queued, so it runs once menu.exec has started its loop and shown the menu. It
    // does nothing when an item is already active, and because the menu is its context object, the
    // call is dropped if the menu is destroyed first.
    QMetaObject::invokeMethod(
        &menu,
        [&menu] {
            if (menu.activeAction())
                return;
            // This Down is sent, not spontaneous, so MenuEventRelay does not pass it on to the
            // watcher.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(&menu, &down);
        },
        Qt::QueuedConnection);
}

// Tells a watcher the keys and pointer moves of an open menu and its
// sub-menus.
class MenuEventRelay final : public QObject {
public:
    MenuEventRelay(QMenu& menu, PopupWatcher* watcher) : menu_(menu), watcher_(watcher)
    {
        // Without a watcher no filter is installed, so eventFilter never uses a null watcher_.
        // Only the sub-menus that exist now are covered, which popupMenu ensures by building the
        // menu before it creates the relay.
        if (!watcher_)
            return;
        menu.installEventFilter(this);
        for (QMenu* sub : menu.findChildren<QMenu*>())
            sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys pressed (not the Down that selects the first item) go to the
        // newest open menu.
        if (event->type() == QEvent::KeyPress && event->spontaneous()) {
            const auto* menu = qobject_cast<QMenu*>(watched);
            const QAction* active = menu ? menu->activeAction() : nullptr;
            // The watcher's answer decides whether the key is consumed. The last argument tells
            // whether the active item opens a sub-menu.
            return watcher_->popupKey(virtualKey(*static_cast<QKeyEvent*>(event)), openMenus(),
                                      active && active->menu());
        }
        if (event->type() == QEvent::MouseMove)
            watcher_->popupMouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    }

private:
    int openMenus() const
    {
        // Counts the outer menu and each visible sub-menu, which is how deep the open cascade of
        // menus goes.
        int open = menu_.isVisible() ? 1 : 0;
        for (const QMenu* sub : menu_.findChildren<QMenu*>())
            open += sub->isVisible() ? 1 : 0;
        return open;
    }

    QMenu& menu_;
    PopupWatcher* watcher_;
};

class QtModalHost final : public ModalHost {
public:
    void inform(QWidget* parent, const QString& text) override
    {
        QMessageBox::information(parent, QString::fromLatin1(kProgramTitle), text);
    }

    bool askYesNo(QWidget* parent, const QString& text, DefaultAnswer byDefault) override
    {
        return QMessageBox::question(
                   parent, QString::fromLatin1(kProgramTitle), text, QMessageBox::Yes | QMessageBox::No,
                   byDefault == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
    }

    int runDialog(QDialog& dialog) override
    {
        // Only an empty title is replaced; a dialog keeps a title of its own.
        if (dialog.windowTitle().isEmpty())
            dialog.setWindowTitle(QString::fromLatin1(kProgramTitle));
        return dialog.exec();
    }

    int popupMenu(QWidget* parent, const MenuSpec& menuSpec, const QPoint& globalPos,
                  const PopupOptions& options) override
    {
        QMenu menu(parent);
        renderMenu(menuSpec, menu);
        if (options.selectFirst)
            selectFirstItem(menu);
        const MenuEventRelay relay(menu, options.watcher);
        // A popup opened while another runs saves the outer menu and restores it after its own
        // exec, so open_ always names the innermost running menu. Being a QPointer, it becomes
        // null if that menu is destroyed.
        const QPointer<QMenu> outer = open_;
        open_ = &menu;
        const QAction* chosen = menu.exec(globalPos);
        open_ = outer;
        // The id is taken from the chosen action's data; dismissing the menu gives 0.
        return chosen ? chosen->data().toInt() : 0;
    }

    void cancelPopup() override
    {
        // Its sub-menus go with it.
        if (open_)
            open_->close();
    }

    QString chooseFile(QWidget* parent, const FileChoice& choice) override
    {
        QFileDialog dialog(parent, choice.title, choice.initialPath, choice.filter);
        dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A save dialog accepts new file names, while an open dialog accepts only existing files.
        dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(choice.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    std::optional<ColorRef> chooseColour(QWidget* parent, ColorRef initial) override
    {
        const QColor chosen = QColorDialog::getColor(toQColor(initial), parent);
        // A cancelled colour dialog returns an invalid colour, which becomes nullopt here.
        if (!chosen.isValid())
            return std::nullopt;
        return fromQColor(chosen);
    }

private:
    QPointer<QMenu> open_; // the menu popupMenu is running
};

QtModalHost& qtHost()
{
    static QtModalHost host;
    return host;
}

// Null means the Qt host is in use; setModalHost never stores the Qt host itself here.
ModalHost* g_host = nullptr;
int g_loops = 0;

// Counts a loop of the seam for as long as it runs.
class RunningLoop {
public:
    RunningLoop() { ++g_loops; }
    ~RunningLoop() { --g_loops; }
    RunningLoop(const RunningLoop&) = delete;
    RunningLoop& operator=(const RunningLoop&) = delete;
};

} // namespace

ModalHost& modalHost()
{
    return g_host ? *g_host : qtHost();
}

ModalHost* setModalHost(ModalHost* host)
{
    // The returned previous host is never null. Installing the Qt host is stored as null, so
    // modalHost falls back to it either way.
    ModalHost* previous = g_host ? g_host : &qtHost();
    g_host = host == &qtHost() ? nullptr : host;
    return previous;
}

void inform(QWidget* parent, const QString& text)
{
    // The loop is counted before the host is called and uncounted by the destructor, even when the
    // call throws.
    const RunningLoop loop;
    modalHost().inform(parent, text);
}

bool askYesNo(QWidget* parent, const QString& text, DefaultAnswer byDefault)
{
    const RunningLoop loop;
    return modalHost().askYesNo(parent, text, byDefault);
}

int runDialog(QDialog& dialog)
{
    const RunningLoop loop;
    return modalHost().runDialog(dialog);
}

int popupMenu(QWidget* parent, const MenuSpec& menu, const QPoint& globalPos, const PopupOptions& options)
{
    const RunningLoop loop;
    return modalHost().popupMenu(parent, menu, globalPos, options);
}

QString chooseFile(QWidget* parent, const FileChoice& choice)
{
    const RunningLoop loop;
    return modalHost().chooseFile(parent, choice);
}

std::optional<ColorRef> chooseColour(QWidget* parent, ColorRef initial)
{
    const RunningLoop loop;
    return modalHost().chooseColour(parent, initial);
}

int runningLoops()
{
    return g_loops;
}

void endInnermostLoop()
{
    // The popup menu is closed through whichever host is installed. The active modal widget is
    // rejected only when it is a QDialog; other modal widgets are left open.
    modalHost().cancelPopup();
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
}

} // namespace ui
