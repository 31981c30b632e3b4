/*
 * Implements the test modal host. The answer methods queue Answer entries in order. Each ModalHost
 * override builds a Prompt describing what the code under test asked and passes it to take, which
 * records it in prompts_ and pops the front answer only when its kind matches. A missing or
 * mismatched answer adds a test failure, and the override then returns its negative value
 * (Rejected, 0, false, an empty path or no colour) instead of blocking. popupMenu keeps the open
 * popups on a stack so that cancelPopup, called while a choose callback runs, marks the innermost
 * popup.
 */
#include "tests/support/ui/scripted_modal.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace tavrix::test {
namespace {

const char* kindName(Prompt::Kind kind)
{
    switch (kind) {
    case Prompt::Inform: return "message box";
    case Prompt::YesNo: return "yes/no question";
    case Prompt::Dialog: return "dialog";
    case Prompt::Menu: return "popup menu";
    case Prompt::File: return "file chooser";
    case Prompt::Colour: return "colour chooser";
    }
    // Reached only for a value outside the enumeration, since every enumerator returns above.
    return "prompt";
}

} // namespace

void ScriptedModal::expectInform(std::function<void()> whileOpen)
{
    Answer a(Prompt::Inform);
    a.whileOpen = std::move(whileOpen);
    answers_.push_back(std::move(a));
}

void ScriptedModal::answerYesNo(bool yes)
{
    Answer a(Prompt::YesNo);
    a.yes = yes;
    answers_.push_back(a);
}

void ScriptedModal::answerDialog(int result)
{
    Answer a(Prompt::Dialog);
    a.result = result;
    answers_.push_back(a);
}

void ScriptedModal::answerDialog(std::function<int(QDialog&)> fill)
{
    Answer a(Prompt::Dialog);
    a.fill = std::move(fill);
    answers_.push_back(a);
}

void ScriptedModal::answerMenu(int id)
{
    Answer a(Prompt::Menu);
    a.result = id;
    answers_.push_back(a);
}

void ScriptedModal::answerMenu(std::function<int(const ui::MenuSpec&, ui::PopupWatcher*)> choose)
{
    Answer a(Prompt::Menu);
    a.choose = std::move(choose);
    answers_.push_back(a);
}

void ScriptedModal::answerFile(const QString& path)
{
    Answer a(Prompt::File);
    a.path = path;
    answers_.push_back(a);
}

void ScriptedModal::answerColour(std::optional<ui::ColorRef> colour)
{
    Answer a(Prompt::Colour);
    a.colour = colour;
    answers_.push_back(a);
}

// The instance is a process-wide static, so queued answers, recorded prompts and the popup stack
// persist until this is called.
void ScriptedModal::reset()
{
    answers_.clear();
    prompts_.clear();
    openPopups_.clear();
}

std::optional<ScriptedModal::Answer> ScriptedModal::take(Prompt prompt)
{
    const Prompt::Kind kind = prompt.kind;
    // The kind and text are copied before the prompt is moved into prompts_, because the failure
    // message still needs them.
    const QString text = prompt.text;
    prompts_.push_back(std::move(prompt));
    // On a mismatch the front answer stays queued, so it either serves a later prompt of its kind
    // or is counted by pendingAnswers.
    if (answers_.empty() || answers_.front().kind != kind) {
        ADD_FAILURE() << "unscripted " << kindName(kind) << ": " << text.toStdString();
        return std::nullopt;
    }
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

void ScriptedModal::inform(QWidget*, const QString& text)
{
    // whileOpen runs only when an Inform answer was actually queued.
    if (const auto a = take(Prompt(Prompt::Inform, text)); a && a->whileOpen)
        a->whileOpen();
}

bool ScriptedModal::askYesNo(QWidget*, const QString& text, ui::DefaultAnswer byDefault)
{
    Prompt p(Prompt::YesNo, text);
    p.byDefault = byDefault;
    const auto a = take(p);
    // With no answer queued the result is false, whatever byDefault says.
    return a && a->yes;
}

int ScriptedModal::runDialog(QDialog& dialog)
{
    auto a = take(Prompt(Prompt::Dialog, dialog.windowTitle()));
    if (!a)
        return QDialog::Rejected;
    // A fill callback takes precedence over the stored result; an answer queued by neither
    // overload would return 0.
    if (a->fill)
        return a->fill(dialog);
    return a->result;
}

int ScriptedModal::popupMenu(QWidget*, const ui::MenuSpec& menu, const QPoint& globalPos,
                             const ui::PopupOptions& options)
{
    Prompt p(Prompt::Menu, menu.text);
    p.menu = menu;
    p.popup = options;
    p.pos = globalPos;
    const auto a = take(std::move(p));
    if (!a)
        return 0;
    // A fixed id is returned without touching openPopups_, since no callback runs during which the
    // popup could be cancelled.
    if (!a->choose)
        return a->result;
    // An index is kept rather than a reference, because choose may raise nested prompts that grow
    // prompts_ and move its elements.
    const std::size_t index = prompts_.size() - 1;
    openPopups_.push_back(index);
    const int result = a->choose(menu, options.watcher);
    openPopups_.pop_back();
    // cancelled is read only after choose returns, so a cancelPopup made during choose turns any
    // result into 0.
    return prompts_[index].cancelled ? 0 : result;
}

void ScriptedModal::cancelPopup()
{
    // Outside a choose callback the stack is empty and nothing is marked.
    if (!openPopups_.empty())
        prompts_[openPopups_.back()].cancelled = true;
}

QString ScriptedModal::chooseFile(QWidget*, const ui::FileChoice& choice)
{
    Prompt p(Prompt::File, choice.title);
    p.file = choice;
    const auto a = take(std::move(p));
    return a ? a->path : QString();
}

std::optional<ui::ColorRef> ScriptedModal::chooseColour(QWidget*, ui::ColorRef initial)
{
    Prompt p(Prompt::Colour);
    p.colour = initial;
    const auto a = take(std::move(p));
    // An answer holding no colour and a missing answer both come back as nullopt.
    return a ? a->colour : std::nullopt;
}

ScriptedModal& scriptedModal()
{
    // Constructed on the first call and kept until the process exits.
    static ScriptedModal modal;
    return modal;
}

} // namespace tavrix::test
