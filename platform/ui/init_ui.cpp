/*
 * Sets up font substitution for Chinese faces and Qt's locale and translation for the program's
 * language, and tells which window platforms honour opacity.
 */
#include "platform/ui/init_ui.h"
#include "platform/ui/ui_log.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

bool initUi()
{
    const QString family = QString::fromLatin1(kCjkFamily);
    for (const QString& face : {QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
        // A substitution is added only when it is missing, so repeated calls do not stack
        // duplicates.
        if (!QFont::substitutes(face).contains(family))
            QFont::insertSubstitution(face, family);
    }
    const bool installed = QFontDatabase::hasFamily(family);
    // The static flag limits the warning to one per process, while each call still returns the
    // current state.
    static bool warned = false;
    if (!installed && !warned) {
        warned = true;
        qCWarning(lcUi) << "font family" << kCjkFamily << "is not installed; Chinese text may not show";
    }
    return installed;
}

bool useChineseQtTexts()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // A translator installed by one successful call is kept for good; later calls only set the
    // locale again.
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translation that fails to load is deleted and never installed, so a later call tries
        // to load it again.
        delete loaded;
        static bool warned = false;
        if (!warned) {
            warned = true;
            qCWarning(lcUi) << "Qt's Chinese translation qtbase_zh_CN is not installed; its own texts stay English";
        }
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

void useEnglishQtTexts()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

bool windowOpacitySupported()
{
    // Offscreen, minimal, Wayland and the framebuffer platforms ignore
    // QWidget::setWindowOpacity.
    const QString name = QGuiApplication::platformName();
    // Only these three platform names count as supported; every other platform is reported as not.
    return name == QLatin1String("xcb") || name == QLatin1String("windows") || name == QLatin1String("cocoa");
}

} // namespace ui
