// The main window and a dialog with English chosen, as the installed
// table makes them: no Chinese anywhere they show text.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QScopeGuard>

#include "context/context.h"
#include "core/language_tr.h"
#include "corlane/app_path.h"
#include "dialogs/set_processor_dlg.h"
#include "frame/main_frame.h"
#include "model/processor_manager.h"
#include "tests/frame/frame_window_fixture.h"
#include "tests/frame/test_processor.h"
#include "tests/support/ui/screenshot.h"

namespace {

// A paint device that keeps the text of every paint call, so that what a
// widget draws itself is read as text, not only as pixels.
class TextRecorder final : public QPaintDevice, public QPaintEngine {
public:
    explicit TextRecorder(QSize size) : QPaintEngine(AllFeatures), size_(size) {}
    QStringList texts;

    QPaintEngine* paintEngine() const override { return const_cast<TextRecorder*>(this); }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return User; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDevicePixelRatio: return 1;
        default: return 96; // dots per inch
        }
    }

private:
    QSize size_;
};

// What the window shows: the texts a paint of it draws, and each visible
// widget's title, tip, list items and actions.
QStringList ShownTexts(QWidget& window)
{
    TextRecorder drawn(window.size());
    window.render(&drawn);
    QStringList texts = drawn.texts;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* w : widgets << &window) {
        if (!w->isVisible())
            continue;
        texts << w->windowTitle() << w->toolTip();
        if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
        for (const QAction* action : w->actions())
            texts << action->text() << action->toolTip();
    }
    return texts;
}

} // namespace

TEST_F(FrameWindowTest, EnglishChosenShowsNoChinese)
{
    qel::CLanguageTr& table = qel::CLanguageTr::get_instance();
    const std::string installed = qz::vok::path::GetSysPath() + "/LanguageTr.xml";
    ASSERT_TRUE(table.Load(1, installed));
    const auto chinese = qScopeGuard([&] { table.Load(0, installed); });
    auto processor = MakeTestProcessor(true);
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, 100);
    const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    const auto check = [&](QWidget& shown, const char* english) {
        tavrix::test::screenshot(shown);
        const QStringList texts = ShownTexts(shown);
        EXPECT_TRUE(texts.join('|').contains(QLatin1String(english))) << texts.join('|').toStdString();
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(han)) << text.toStdString();
    };
    check(MakeFrame(), "(not connected)");
    CSetProcessorDlg dialog(processor, frame.get());
    modal().answerDialog([&](QDialog& shown) {
        shown.show();
        QCoreApplication::processEvents();
        check(shown, "Read gateway");
        return int(QDialog::Rejected);
    });
    dialog.DoModal();
}
