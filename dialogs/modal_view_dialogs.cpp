/*
 * Each method fills a dialog's public fields from its arguments, runs DoModal, and hands back the
 * dialog's values only when it was accepted. On cancel it returns nullopt or false and leaves the
 * caller's values as they were. ValuesOf reads an OSD dialog's fields into LogoOsdValues, both for
 * the live preview and for the final result. ProgramViewDialogs keeps the one program-wide
 * instance.
 */
#include "dialogs/modal_view_dialogs.h"

#include "dialogs/input_wait_dlg.h"
#include "dialogs/name_dlg.h"
#include "dialogs/osd_config_dlg.h"
#include "dialogs/password_dlg.h"
#include "dialogs/preset_slot_dlg.h"
#include "dialogs/set_window_dlg.h"
#include "views/logo_osd_values.h"

namespace {
LogoOsdValues ValuesOf(const COSDConfig& dialog)
{
    LogoOsdValues v;
    v.captionColour = dialog.m_captionColour;
    v.backgroundColour = dialog.m_backColour;
    // m_nShow 1 means hidden and any other value shown; EditLogoOsd writes it back as 0 or 1.
    v.shown = dialog.m_nShow != 1;
    v.transparent = dialog.m_bTransparent;
    v.logo = dialog.m_logo;
    v.left = dialog.m_nLeft;
    v.top = dialog.m_nTop;
    return v;
}
} // namespace

bool ModalViewDialogs::ConfirmPassword(QWidget* parent, const QString& expected)
{
    return AskOperationPassword(parent, expected);
}

std::optional<int> ModalViewDialogs::ChoosePresetSlot(QWidget* parent, const std::shared_ptr<CQelProcessor>& processor)
{
    C4H1ShortcutKeysDlg dialog(processor, parent);
    // The slot starts at 0 on every call; the dialog's slot is returned only after an accept.
    dialog.m_nSlot = 0;
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_nSlot;
}

std::optional<QString> ModalViewDialogs::AskName(QWidget* parent, const QString& caption, const QString& prompt,
                                                 const QString& name, const NameCheck& check)
{
    CNameDlg dialog(parent);
    dialog.m_strCaption = caption;
    dialog.m_strPrompt = prompt;
    dialog.m_strName = name;
    dialog.m_checkName = check;
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    // This is the name the dialog stored at OK, after its check passed.
    return dialog.GetName();
}

bool ModalViewDialogs::EditWindowPosition(QWidget* parent, WindowRectValues& values, const Size& wall,
                                          const std::optional<SourceResolution>& source,
                                          const std::function<void(const WindowRectValues&)>& preview)
{
    CSetWindowDlgEx dialog(parent);
    dialog.m_values = values;
    dialog.m_wall = wall;
    // Limits are set only when a source resolution is known.
    if (source)
        dialog.SetLimits(source->width, source->height, source->rate);
    dialog.m_preview = preview;
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    // The result is written back only on accept. After a cancel the caller's values stay
    // unchanged, whatever the preview showed meanwhile.
    values = dialog.m_values;
    return true;
}

bool ModalViewDialogs::EditLogoOsd(QWidget* parent, LogoOsdValues& values,
                                   const std::function<void(const LogoOsdValues&)>& preview)
{
    COSDConfig dialog(parent);
    dialog.m_nShow = values.shown ? 0 : 1;
    dialog.m_bTransparent = values.transparent;
    dialog.m_nTop = values.top;
    dialog.m_nLeft = values.left;
    dialog.m_captionColour = values.captionColour;
    dialog.m_backColour = values.backgroundColour;
    dialog.m_logo = values.logo;
    if (preview)
        dialog.m_notify = [&preview](COSDConfig& d) { preview(ValuesOf(d)); };
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    values = ValuesOf(dialog);
    return true;
}

bool ModalViewDialogs::WaitForInputs(QWidget* parent, InputReadWait& wait)
{
    CInputWaitDlg dialog(wait, parent);
    return dialog.DoModal() == QDialog::Accepted;
}

ModalViewDialogs& ProgramViewDialogs()
{
    // A function-local static, built on the first call, so every caller shares the same instance.
    static ModalViewDialogs dialogs;
    return dialogs;
}
