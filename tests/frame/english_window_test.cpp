// The main window and a dialog with English chosen, as the installed
// table makes them: no Chinese anywhere they show text.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QWizard>

#include "context/context.h"
#include "core/language_tr.h"
#include "corlane/app_path.h"
#include "dialogs/edid_dlg.h"
#include "dialogs/edid_list.h"
#include "dialogs/fwnd_size_fine_tune_dlg.h"
#include "dialogs/init_processor_dlg.h"
#include "dialogs/input_wait_dlg.h"
#include "dialogs/input_osd_config_dlg.h"
#include "dialogs/led_wall_wizard.h"
#include "dialogs/matrix_switch_dlg.h"
#include "dialogs/name_dlg.h"
#include "dialogs/new_win_plan_dlg.h"
#include "dialogs/obbk_color_dlg.h"
#include "dialogs/osd_config_dlg.h"
#include "dialogs/password_dlg.h"
#include "dialogs/preset_slot_dlg.h"
#include "dialogs/pro_datetime_dlg.h"
#include "dialogs/progress_dlg.h"
#include "dialogs/run_cycle_plan_dlg.h"
#include "dialogs/screen_power_dlg.h"
#include "dialogs/set_cycle_plan_dlg.h"
#include "dialogs/set_out_resolution_dlg.h"
#include "dialogs/set_processor_dlg.h"
#include "dialogs/set_video_wall_dlg.h"
#include "dialogs/set_window_dlg.h"
#include "dialogs/sig_src_dlg.h"
#include "dialogs/test_output_dlg.h"
#include "dialogs/zem_about_dlg.h"
#include "frame/about_dlg.h"
#include "frame/main_frame.h"
#include "model/input_osd.h"
#include "model/processor.h"
#include "model/processor_manager.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "plan/cycle_plan.h"
#include "plan/input_wait.h"
#include "plan/plan.h"
#include "platform/ui/gdi_paint.h"
#include "platform/ui/modal.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/cycle_plan_test_support.h"
#include "tests/frame/frame_window_fixture.h"
#include "tests/frame/plan_frame_fixture.h"
#include "tests/frame/test_processor.h"
#include "tests/support/ui/screenshot.h"
#include "tests/views/wall_fixture.h"
#include "uikit/movable_wnd.h"
#include "uikit/text_fit.h"
#include "views/multi_screen_view.h"
#include "views/view_manager.h"
#include "views/wall_view_core.h"

namespace {

// A paint device that keeps the text of every paint call, so that what a
// widget draws itself is read as text, not only as pixels.
class TextRecorder final : public QPaintDevice, public QPaintEngine {
public:
    // AllFeatures tells the painter that this engine handles everything itself, so text arrives
    // through drawTextItem as text rather than being turned into paths or pixels first.
    explicit TextRecorder(QSize size) : QPaintEngine(AllFeatures), size_(size) {}
    // Every text item a paint handed to drawTextItem, in paint order. One render adds many
    // entries, and a single label may come as more than one item.
    QStringList texts;

    // The device is its own engine. The const_cast lets the const accessor return the engine that
    // records into texts.
    QPaintEngine* paintEngine() const override { return const_cast<TextRecorder*>(this); }
    // Begin and end always succeed, so the render goes ahead; there is nothing to set up or flush.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // State changes, pictures, shapes and paths are dropped: only text is of interest.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    // Each text item's string is appended. ShownTexts takes the list as it stands, and check joins
    // it with '|' before searching it.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    // User marks the engine as none of Qt's own kinds.
    Type type() const override { return User; }

protected:
    // Describes a 96 dpi, 32-bit device of the recorder's size, so fonts are laid out as on a
    // common screen.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // Millimetres are pixels times 25.4 / 96, kept in integers: 960 px gives 254 mm, and 1000
        // px gives 264 after truncation.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        // The ratio of 1 is reported scaled by Qt's fixed scale factor, as this metric is read.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDevicePixelRatio: return 1;
        // The remaining queries are dpi ones (logical and physical, x and y), all answered with
        // 96.
        default: return 96; // dots per inch
        }
    }

private:
    // Fixed at construction; ShownTexts passes the window's own size.
    QSize size_;
};

// What the window shows: the texts a paint of it draws, and each visible
// widget's title, tip, list items and actions.
QStringList ShownTexts(QWidget& window)
{
    // A render at the window's size runs every paint handler, so text a widget draws itself is
    // caught as well as a label's.
    TextRecorder drawn(window.size());
    window.render(&drawn);
    // The painted texts come first; the per-widget texts are appended after them.
    QStringList texts = drawn.texts;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // Appending the window to its children's list also checks the window's own title, tip and
    // actions.
    for (QWidget* w : widgets << &window) {
        // Hidden widgets are skipped, since their text is not on screen. Empty titles and tips
        // still go in, and they match neither the English phrase nor the Han pattern.
        if (!w->isVisible())
            continue;
        // Titles and tool tips are shown by the window manager and on hover, outside the paint.
        texts << w->windowTitle() << w->toolTip();
        // Every item of a combo box is read, not just the current one, because the drop-down shows
        // them all.
        if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
        // Menu and toolbar actions carry their own text and tip, apart from any widget's.
        for (const QAction* action : w->actions())
            texts << action->text() << action->toolTip();
    }
    return texts;
}

// The room a window manager's caption needs for `title`, measured apart from
// the widening: a caption font of up to 11 pt bold on the common desktops,
// beside the caption's icon and buttons.
int CaptionNeed(const QString& title)
{
    // The caption is measured in the application font at 11 pt bold, however the window itself is
    // styled.
    QFont font = QApplication::font();
    font.setPointSize(11);
    font.setBold(true);
    // 96 pixels are added for the caption's icon and buttons. A title whose bold advance is 200 px
    // needs a window at least 296 px wide.
    return QFontMetrics(font).horizontalAdvance(title) + 96;
}

// Checks each text a window shows (control, title, painted line) against its room.
void CheckFit(QWidget& window, int& checked)
{
    // The class name in failure messages shows which dialog or view failed.
    const std::string where = window.metaObject()->className();
    // The probe hears each line the text-fitting code lays out during the render below, with the
    // width it needs and the width it was given. Each call counts as a check.
    ui::setTextLineProbe([&](const QString& line, int needs, int given) {
        ++checked;
        EXPECT_LE(needs, given) << where << ": \"" << line.toStdString() << "\"";
    });
    // Rendering into an image drives every paint handler, and so the probe, without showing
    // anything.
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&image);
    // The probe is cleared once the render ends, so later paints elsewhere do not call a lambda
    // that holds this frame's locals.
    ui::setTextLineProbe({});
    // The title counts as one check against CaptionNeed.
    ++checked;
    EXPECT_LE(CaptionNeed(window.windowTitle()), window.width()) << where << " title";
    // Every descendant is checked, not just direct children. Hidden ones, top-level windows and
    // controls without text are skipped.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const std::string text = ui::ControlText(*w).toStdString();
        if (!w->isVisible() || w->isWindow() || text.empty())
            continue;
        ++checked;
        // TextShortfall has to be 0, meaning the control's text fits inside it.
        EXPECT_EQ(ui::TextShortfall(*w), 0) << where << ": \"" << text << "\"";
        // Nor covered by a control beside it, but for a group box framing it.
        for (QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(other != w && other->isVisible() && !other->inherits("QGroupBox") &&
                         !w->inherits("QGroupBox") && other->geometry().intersects(w->geometry()))
                << where << ": \"" << text << "\" covered";
    }
}

// English from the installed table until the guard goes.
auto ChooseEnglish()
{
    // The table installed in the Sys directory, the one the program itself reads.
    const std::string installed = qz::vok::path::GetSysPath() + "/LanguageTr.xml";
    // Mode 1 is the English that these tests choose.
    EXPECT_TRUE(qel::CLanguageTr::get_instance().Load(1, installed));
    // The guard reloads mode 0 when it goes out of scope, so later tests start in the default
    // language even after a failed expectation.
    return qScopeGuard([installed] { qel::CLanguageTr::get_instance().Load(0, installed); });
}

// Opens a dialog, closes it untouched (OK, a wizard's every page and
// Finish, or the close of one without OK) and checks that the values it
// holds or wrote, `out`, are those it was given.
template <class Out, class Given>
void UntouchedOk(const std::function<void()>& open, const Out& out, const Given& given)
{
    // The scripted modal answers each dialog the opener runs: it shows the dialog and processes
    // events so it is laid out before anything is clicked.
    tavrix::test::scriptedModal().answerDialog([](QDialog& shown) {
        shown.show();
        QCoreApplication::processEvents();
        // A wizard steps through next() until Finish is visible, then clicks Finish, which accepts
        // every page as it was filled.
        if (auto* wizard = qobject_cast<QWizard*>(&shown)) {
            while (!wizard->button(QWizard::FinishButton)->isVisible())
                wizard->next();
            wizard->button(QWizard::FinishButton)->click();
        } else if (auto* dialog = dynamic_cast<CModalDialog*>(&shown); dialog && dialog->OkButton()) {
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        } else {
            // A dialog without OK is closed as accepted directly.
            shown.done(QDialog::Accepted);
        }
        // Closing must hide the dialog. A dialog that refused OK and stayed open fails here, with
        // its class named.
        EXPECT_FALSE(shown.isVisible()) << shown.metaObject()->className();
        // This result becomes the DoModal return value of the dialog under test.
        return shown.result();
    });
    open();
    // The last prompt the scripted modal recorded, such as a message a refusing dialog raised, is
    // shown when the values differ.
    EXPECT_EQ(out(), given) << tavrix::test::scriptedModal().prompts().back().text.toStdString();
}

// The values expected are read before the dialog opens, so the dialog must leave them exactly as
// they were.
template <class Out>
void UntouchedOk(const std::function<void()>& open, const Out& out)
{
    UntouchedOk(open, out, out());
}

// One opener per Dialog type. Each opener copies the same arguments and builds and runs that
// dialog when called. Opening<A, B>(x) gives two openers, running A(x) and B(x).
template <class... Dialog, class... Arg>
std::vector<std::function<void()>> Opening(const Arg&... arg)
{
    return {[=] { Dialog(arg...).DoModal(); }...};
}

} // namespace

TEST_F(FrameWindowTest, EnglishChosenShowsNoChinese)
{
    // The guard's name is the language it restores, mode 0.
    const auto chinese = ChooseEnglish();
    auto processor = MakeTestProcessor(true);
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, 100);
    // The Unicode blocks for CJK symbols and punctuation, CJK ideographs from Extension A through
    // the unified block, and the halfwidth and fullwidth forms.
    const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    // The English phrase must appear somewhere, which shows the English table really took effect
    // and the check is not passing on empty text. Then no collected text may hold a Han-range
    // character.
    const auto check = [&](QWidget& shown, const char* english) {
        tavrix::test::screenshot(shown);
        const QStringList texts = ShownTexts(shown);
        EXPECT_TRUE(texts.join('|').contains(QLatin1String(english))) << texts.join('|').toStdString();
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(han)) << text.toStdString();
    };
    // The frame is checked right after it is built, with the processor not connected.
    check(MakeFrame(), "(not connected)");
    CSetProcessorDlg dialog(processor, frame.get());
    // The settings dialog is checked while it is open and then rejected, so the processor keeps
    // its settings.
    modal().answerDialog([&](QDialog& shown) {
        shown.show();
        QCoreApplication::processEvents();
        check(shown, "Read gateway");
        return int(QDialog::Rejected);
    });
    dialog.DoModal();
}

TEST_F(FrameWindowTest, EnglishTextsFitTheirPlaces)
{
    // Every dialog is laid out in English, the language whose texts are measured here.
    const auto chinese = ChooseEnglish();
    auto processor = MakeTestProcessor(true);
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, 100);
    // The number of texts measured across all dialogs and panes, printed at the end.
    int checked = 0;
    // Each dialog as its command opens it; a wizard's every page.
    const auto walk = [&](const std::function<void()>& open) {
        modal().answerDialog([&](QDialog& shown) {
            // A wizard runs one check per page, reaching each page with next(). Any other dialog
            // runs one check, after show. wizard is only dereferenced when page is above 0, and
            // that happens only for a wizard.
            auto* wizard = qobject_cast<QWizard*>(&shown);
            for (qsizetype page = 0; page < (wizard ? wizard->pageIds().size() : 1); ++page) {
                page > 0 ? wizard->next() : shown.show();
                QCoreApplication::processEvents();
                CheckFit(shown, checked);
            }
            // Each dialog is rejected after its check, so nothing it holds is applied.
            return int(QDialog::Rejected);
        });
        open();
    };
    // Dialogs that open with their default constructor.
    for (const auto& open :
         Opening<CSetEDIDDlg, CDlgFWndSizeFineTune, CInputOSDConfigDlg, CDlgMatrixSwitch, CNewWinPlanDlg,
                 CDlgSetOBBKColor, COSDConfig, CResetPasswordDlg, C4H1ShortcutKeysReadPlanDlg, CProDatetimeSettingDlg,
                 CDlgScreenConfig, CSetOutResolutionDlg, CSetIpAddrDlg, CSetVideoWallDlg, CSetWindowDlgEx,
                 CTestOutputDlg, CZemAboutDlg, CNameDlg>())
        walk(open);
    // Dialogs built around the test processor.
    for (const auto& open : Opening<CInitProcessorDlg, C4H1ShortcutKeysDlg, CSetProcessorDlg>(processor))
        walk(open);
    // Dialogs that take one name or password string.
    for (const auto& open : Opening<CPasswordDlg, CDlgModifySavedPlanName>(QStringLiteral("1")))
        walk(open);
    walk([] { CSetCyclePlanDlg(nullptr, std::make_shared<CQelCyclePlan>("Cycle 1")).DoModal(); });
    walk([&] { CSetSigSrcDlg(processor->GetSigSrc(100)).DoModal(); });
    walk([&] {
        // The plan's window shows source 100, which has not been read, so the wait dialog has an
        // input to name.
        const std::shared_ptr<CQelPlan> plan = MakeTestPlan(1, 1); // naming its unread input
        AddTestWindow(*plan, 100, Rect{0, 0, 1920, 1080});
        InputReadWait wait(plan, processor);
        CInputWaitDlg(wait).DoModal();
    });
    // The about dialog is not a CModalDialog here; ui::runDialog runs it through the same scripted
    // seam.
    walk([] {
        CAboutDlg about;
        ui::runDialog(about);
    });
    walk([] {
        // Kind 7 sends the wall setup down its LED path. false builds the processor without a
        // source.
        auto led = MakeTestProcessor(false);
        led->SetKind(7);
        RunWallSetup(nullptr, led);
    });
    // The wall with its monitor strip and a notice; the main window's panes.
    {
        // The wall view is checked on its own: a fixed 1000 x 600 size, two watch windows and a
        // notice drawn over the wall.
        WallFixture f;
        CMultiScreenView view;
        view.resize(1000, 600);
        view.show();
        view.SetPlan(WallFixture::WatchPlan({101, 102}));
        view.DrawNoticeOnWindow(Tr("资源不足，请调整窗口"), wallview::kNoticeHeight, wallview::kNoticeRect);
        CheckFit(view, checked);
    }
    // Both application types are checked, because each builds a different frame and control bar.
    for (int appType : {1, 0}) {
        SetAppType(appType);
        MakeFrame();
        for (size_t tab = 0; tab < frame->CtrlBar()->Items().size(); ++tab) {
            // Each control bar page is shown in turn, so the texts of every page are measured.
            plantest::ShowBarPage(*frame, int(tab));
            CheckFit(*frame, checked);
        }
        frame.reset();
        CViewManager::get_instance().DestroyViews();
        // Destroying the context drops the processor and the selection, so both are set again for
        // the next frame.
        CQelContext::Destroy();
        CQelContext::GetProMan()->AddProcessor(processor);
        CQelContext::SetSelSigSrc(1, 100);
    }
    // The count is printed so that a run measuring nothing shows up in the log.
    std::cout << "texts checked: " << checked << "\n";
}

TEST_F(FrameWindowTest, UntouchedOkReturnsTheValuesGiven)
{
    auto processor = MakeTestProcessor(true);
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, 100);
    // Non-default values everywhere, so a dialog that writes back defaults on an untouched OK is
    // caught.
    processor->GetSigSrc(100)->SetAdjust(1, 77);
    processor->settings().SetPlanName(2, "Lobby");
    processor->GetInputOsd().SetItemPairE(1, 1, 300, 40);
    for (const CQelProcessor::ResolutionEntry& entry : {CQelProcessor::ResolutionEntry{3, "1080p", {1920, 1080, 60}},
                                                        CQelProcessor::ResolutionEntry{5, "720p", {1280, 720, 60}}})
        processor->records().AddResolution(entry);
    cycletest::SavePlan("A");
    const auto cycle = cycletest::ListCycle("Tour", {{"A", 7}});
    const auto led = MakeTestProcessor(false);
    led->SetKind(7);
    auto ledWall = led->GetWall();
    ledWall.rowHeights = {1080, 1080};
    ledWall.colWidths = {1920, 1920};
    led->SetWall(ledWall);
    // Builds the out reader for a processor's wall, which is compared before and after a wall
    // dialog.
    const auto wall = [](const std::shared_ptr<CQelProcessor>& p) { return [p] { return p->GetWall(); }; };
    const std::vector<std::function<void()>> dialogs = {
        [] {
            CSetEDIDDlg d;
            // The last entry of the EDID list, so a dialog that falls back to the first entry
            // differs.
            d.m_nEdid = LoadEdidList(EdidFilePath()).back().id;
            UntouchedOk([&] { d.DoModal(); }, [&] { return d.m_nEdid; });
        },
        [] {
            CDlgFWndSizeFineTune d;
            d.m_bEnable = true;
            d.m_nSize = 7;
            d.m_nBrightness = 2;
            UntouchedOk([&] { d.DoModal(); }, [&] { return std::tuple(d.m_bEnable, d.m_nSize, d.m_nBrightness); });
        },
        [&] {
            CInputOSDConfigDlg d;
            d.SetProcessor(processor);
            UntouchedOk([&] { d.DoModal(); },
                        [&] {
                            std::vector<std::shared_ptr<tagOSD_DATA_EX2_S>> items;
                            processor->GetInputOsd().CopyItems(items);
                            std::vector<tagOSD_DATA_EX2_S> values;
                            for (const auto& item : items)
                                values.push_back(*item);
                            return values;
                        });
        },
        [] {
            CNewWinPlanDlg d;
            d.m_strName = QStringLiteral("Hall");
            // The layout is read as the dialog left it: before and after OK must be the same.
            UntouchedOk([&] { d.DoModal(); }, [&] { return std::tuple(d.GetName(), d.m_nLayout); });
        },
        [] {
            COSDConfig d;
            d.m_nShow = 0;
            d.m_bTransparent = false;
            d.m_nTop = 12;
            d.m_nLeft = 1999;
            d.m_captionColour = ui::rgb(1, 2, 3);
            d.m_backColour = ui::rgb(250, 251, 252);
            UntouchedOk([&] { d.DoModal(); },
                        [&] {
                            return std::tuple(d.m_nShow, d.m_bTransparent, d.m_nTop, d.m_nLeft, d.m_captionColour,
                                              d.m_backColour);
                        });
        },
        [&] {
            C4H1ShortcutKeysReadPlanDlg d;
            UntouchedOk([&] { d.DoModal(); }, [&] { return processor->settings().GetPlanName(2); });
        },
        [] {
            CDlgScreenConfig d;
            d.m_settings.commMode = 1;
            d.m_settings.serial.portName = "/dev/ttyUSB3";
            d.m_settings.serial.baudRate = 9600;
            d.m_settings.ip = 0xC0A80A0B;
            d.m_settings.port = 4001;
            d.m_settings.openCmd = "AA 01";
            d.m_settings.closeCmd = "AA 00";
            // The whole settings struct is compared, so any field that OK rewrites is caught.
            UntouchedOk([&] { d.DoModal(); }, [&] { return d.m_settings; });
        },
        [&] {
            CSetOutResolutionDlg d;
            d.m_nResolutionId = 5;
            d.m_firstResolution = {1280, 720, 60};
            // The chosen id and the first resolution must both survive an untouched OK.
            UntouchedOk([&] { d.DoModal(); }, [&] { return std::tuple(d.m_nResolutionId, d.m_firstResolution); });
        },
        [] {
            CSetIpAddrDlg d;
            d.m_strIpAddr = "192.168.5.6";
            d.m_strPort = "5001";
            UntouchedOk([&] { d.DoModal(); }, [&] { return std::tuple(d.m_strIpAddr, d.m_strPort); });
        },
        [&] { UntouchedOk([] { CSetVideoWallDlg().DoModal(); }, wall(processor)); },
        [] {
            // A crop as wide as the source, its top and bottom edges ones the
            // preview's scale does not map back to themselves.
            CSetWindowDlgEx d;
            d.m_values = WindowRectValues{0, 0, 1920, 1080, 0, 108, 1920, 972};
            d.m_wall = Size{3840, 2160};
            UntouchedOk([&] { d.DoModal(); }, [&] { return d.m_values; });
            // Its crop window spans the grey area, none of which shows beside it.
            const QImage shot = d.grab().toImage();
            const QRect crop(d.ClipWindow()->mapTo(&d, QPoint()), d.ClipWindow()->size());
            const ui::ColorRef grey = ui::rgb(117, 117, 117);
            EXPECT_EQ(tavrix::test::pixelAt(shot, crop.center().x(), crop.top() - 1), grey);
            for (int beside : {crop.left() - 1, crop.right() + 1})
                EXPECT_NE(tavrix::test::pixelAt(shot, beside, crop.center().y()), grey) << beside;
        },
        [] {
            CNameDlg d;
            d.m_strName = QStringLiteral("Hall 2");
            UntouchedOk([&] { d.DoModal(); }, [&] { return d.GetName(); });
        },
        [&] {
            CSetProcessorDlg d(processor);
            // The settings start from the processor's link and are then changed, so the dialog
            // shows values other than the processor's own.
            d.settings = LinkSettingsOf(*processor);
            d.settings.serialDevice = "/dev/ttyUSB3";
            d.settings.baudRate = 9600;
            UntouchedOk([&] { d.DoModal(); }, [&] { return d.settings; });
        },
        [] {
            CDlgModifySavedPlanName d(QStringLiteral("Lobby"));
            // The new name is compared against the name given to the constructor, since it is not
            // readable before the dialog runs.
            UntouchedOk([&] { d.DoModal(); }, [&] { return d.NewName(); }, std::string("Lobby"));
        },
        [&] {
            // Both cycle dialogs share this reader: the cycle's name and its cells must come
            // through each untouched.
            const auto out = [&] { return std::tuple(cycle->GetName(), cycletest::CellsOf(*cycle)); };
            UntouchedOk([&] { CSetCyclePlanDlg(nullptr, cycle).DoModal(); }, out);
            // The run dialog follows the set dialog on the same cycle, so it also sees whatever
            // the set dialog left.
            UntouchedOk([&] { CRunCyclePlanDlg(cycle).DoModal(); }, out);
        },
        [&] {
            const auto source = processor->GetSigSrc(100);
            UntouchedOk([&] { CSetSigSrcDlg(source).DoModal(); }, [&] { return source->GetAdjust(); });
        },
        [&] { UntouchedOk([&] { RunWallSetup(nullptr, led); }, wall(led)); },
        [] {
            // Shown and hidden by its owner, never run.
            CDlgProgress d;
            // The counters set before show must read the same after show and hide, since nothing
            // runs the dialog.
            d.SetCounters(2, 5, 30, 100);
            d.show();
            QCoreApplication::processEvents();
            d.hide();
            EXPECT_EQ(std::tuple(d.Step(), d.Steps(), d.Done(), d.Total()), std::tuple(2, 5, 30, 100));
        },
    };
    const std::string installed = qz::vok::path::GetSysPath() + "/LanguageTr.xml";
    // Mode 0 is restored when the test ends, including after a failed ASSERT inside the loop.
    const auto chinese = qScopeGuard([&] { qel::CLanguageTr::get_instance().Load(0, installed); });
    // Every dialog runs in both languages, since a translated text could change what a dialog
    // parses back on OK.
    for (int language : {0, 1}) {
        ASSERT_TRUE(qel::CLanguageTr::get_instance().Load(language, installed));
        for (const auto& dialog : dialogs)
            dialog();
    }
}
