#include "uikit/text_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <map>
#include <numeric>

#include "platform/ui/rect_convert.h"

namespace ui {

namespace {

// What a window manager's caption keeps beside the title: the icon, the
// buttons and their padding.
constexpr int kTitleBarButtons = 96;
// A window manager draws the title in a caption font of its own, commonly
// larger than the program's (GNOME's is 11 pt bold): measured at least so.
constexpr qreal kCaptionPointSize = 11;

int Advance(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// A button's text as shown: "&&" is "&", a lone "&" marks the mnemonic.
QString Shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

int ButtonShortfall(const QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const bool check = qobject_cast<const QCheckBox*>(&button);
    const bool radio = qobject_cast<const QRadioButton*>(&button);
    const QStyle::SubElement contents = check   ? QStyle::SE_CheckBoxContents
                                        : radio ? QStyle::SE_RadioButtonContents
                                                : QStyle::SE_PushButtonContents;
    const int room = button.style()->subElementRect(contents, &option, &button).width();
    int need = Advance(button.font(), Shown(button.text()));
    if (!button.icon().isNull())
        need += button.iconSize().width() + 4;
    return need - room;
}

int GroupShortfall(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box.alignment();
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // The label's own rectangle is as wide as its text: it lacks what it
    // runs past the frame, less the margin it keeps on the left.
    return label.right() + 1 + label.left() - box.width();
}

int ComboShortfall(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    const int room =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
    int need = 0;
    for (int i = 0; i < combo.count(); ++i)
        need = std::max(need, Advance(combo.font(), combo.itemText(i)));
    return need - room;
}

int LabelShortfall(const QLabel& label)
{
    const int margins = 2 * label.margin() + std::max(label.indent(), 0);
    return Advance(label.font(), label.text()) + margins - label.contentsRect().width();
}

// The width `w` needs: its own text's, and for one that places its
// controls itself, what they need, which it then takes.
int FitWidth(QWidget& w);

int FitChildren(QWidget& container)
{
    if (container.layout())
        return std::max(container.width(), container.layout()->minimumSize().width());
    std::vector<QWidget*> children;
    std::vector<FitItem> items;
    for (QObject* child : container.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow()) {
            children.push_back(w);
            items.push_back({fromQRect(w->geometry()), FitWidth(*w)});
        }
    }
    const FitResult fitted = WidenToFit(items, container.width());
    for (size_t i = 0; i < children.size(); ++i)
        if (fitted.rects[i] != items[i].rect)
            children[i]->setGeometry(toQRect(fitted.rects[i]));
    return fitted.width;
}

int FitWidth(QWidget& w)
{
    return std::max(FitChildren(w), w.width() + TextShortfall(w));
}

} // namespace

FitResult WidenToFit(const std::vector<FitItem>& items, int containerWidth)
{
    std::map<int, int> room; // made at x: moves every edge at or right of x
    const auto shift = [&room](int x) {
        int by = 0;
        for (auto it = room.begin(); it != room.end() && it->first <= x; ++it)
            by += it->second;
        return by;
    };
    // Left to right by right edge: room made for an item never lies inside
    // one fitted before it.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&items](size_t a, size_t b) { return items[a].rect.right < items[b].rect.right; });
    for (size_t i : order) {
        const Rect& r = items[i].rect;
        const int has = r.right + shift(r.right) - (r.left + shift(r.left));
        if (has < items[i].need)
            room[r.right] += items[i].need - has;
    }
    FitResult fitted;
    for (const FitItem& item : items) {
        Rect r = item.rect;
        r.left += shift(r.left);
        r.right += shift(r.right);
        fitted.rects.push_back(r);
    }
    fitted.width = containerWidth + shift(containerWidth);
    return fitted;
}

QString ControlText(const QWidget& control)
{
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return label->wordWrap() ? QString() : label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(&control))
        return box->title();
    if (auto* combo = qobject_cast<const QComboBox*>(&control))
        return combo->currentText();
    return QString();
}

int TextShortfall(const QWidget& control)
{
    if (ControlText(control).isEmpty())
        return 0;
    int lacks = 0;
    if (auto* label = qobject_cast<const QLabel*>(&control))
        lacks = LabelShortfall(*label);
    else if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        lacks = ButtonShortfall(*button);
    else if (auto* box = qobject_cast<const QGroupBox*>(&control))
        lacks = GroupShortfall(*box);
    else if (auto* combo = qobject_cast<const QComboBox*>(&control))
        lacks = ComboShortfall(*combo);
    return std::max(lacks, 0);
}

int TitleWidth(const QString& title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    if (font.pointSizeF() < kCaptionPointSize)
        font.setPointSizeF(kCaptionPointSize);
    return Advance(font, title) + kTitleBarButtons;
}

void FitTexts(QWidget& top)
{
    // A layout gives its controls the room their texts ask for; before the
    // window shows, its size is not yet the layout's.
    const bool fixed = top.minimumWidth() == top.maximumWidth();
    if (top.layout() && !fixed) {
        // A minimum of its own would end the layout's: it takes the
        // layout's with the title's width.
        const QSize least = top.layout()->totalMinimumSize();
        const int title = TitleWidth(top.windowTitle());
        if (title > least.width())
            top.setMinimumSize(title, least.height());
        return;
    }
    const int width = std::max(FitChildren(top), TitleWidth(top.windowTitle()));
    if (width <= top.width())
        return;
    if (fixed)
        top.setFixedWidth(width);
    else
        top.resize(width, top.height());
}

} // namespace ui
