/*
 * Builds the wall view's logo, window and watch-slot context menus as plain MenuSpec trees from
 * state gathered beforehand, using local helpers that translate texts and turn source lists into
 * numbered items. Per-source items get ids of base plus source id, and the bind-to-group items get
 * base plus list position, which BoundGroupOf maps back to a group id. The window menu routes most
 * items through a reference that points at the top level or at the "高级" sub-menu, depending on the
 * model row's ledKind. The watch-slot menu offers grid layouts according to how many sources there
 * are, then one item per source.
 */
#include "views/wall_view_menus.h"

#include <algorithm>

#include "core/language_tr.h"
#include "model/model_table.h"

namespace wallmenu {
namespace {

using ui::MenuSpec;
using Items = std::vector<MenuSpec>;

MenuSpec Item(int id, const char* text, bool checked = false)
{
    return MenuSpec::item(id, Tr(text), checked);
}

// An item whose text a dialog or button shares: its English is the role's.
MenuSpec Item(int id, const char* text, const char* role)
{
    return MenuSpec::item(id, Tr(text, role), false);
}

MenuSpec Popup(const char* text, Items items)
{
    return MenuSpec::subMenu(Tr(text), std::move(items));
}

MenuSpec Separator()
{
    return MenuSpec::separatorItem();
}

// The popup's empty stand-in: a sub-menu without items would render as a
// command of id 0.
MenuSpec EmptyPopup(const char* text)
{
    return MenuSpec::item(0, Tr(text), false, false);
}

// Skips negative ids and any id whose item would pass `last`; the sum is taken in 64 bits so a
// large id cannot overflow when `last` is INT32_MAX. With base 400 and last 10000, id 9600 gives
// item 10000 and id 9601 is dropped. An item is checked only when mayCheck holds and its id equals
// checkedSource.
Items SourceItems(const std::vector<MenuSource>& sources, int base, int last, bool mayCheck, int32_t checkedSource)
{
    Items items;
    for (const MenuSource& s : sources)
        if (s.id >= 0 && int64_t(base) + s.id <= last)
            items.push_back(MenuSpec::item(base + s.id, s.name, mayCheck && s.id == checkedSource));
    return items;
}

// Ascending ids, each once.
std::vector<MenuSource> ById(std::vector<MenuSource> sources)
{
    // The stable sort keeps duplicates in list order, so unique keeps the first-listed name for
    // each repeated id.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const MenuSource& a, const MenuSource& b) { return a.id < b.id; });
    sources.erase(std::unique(sources.begin(), sources.end(),
                              [](const MenuSource& a, const MenuSource& b) { return a.id == b.id; }),
                  sources.end());
    return sources;
}

} // namespace

GridShape WatchLayoutShape(int item)
{
    switch (item) {
    case 2: return {1, 1};
    case 3: return {1, 2};
    case 4: return {1, 3};
    case 5: return {2, 2};
    case 6: return {2, 4};
    // Any other item gives 0 rows and 0 columns, which no layout item is built with.
    default: return {};
    }
}

std::optional<int32_t> BoundGroupOf(const WindowMenuState& state, int id)
{
    // Range is checked before subtracting; e.g. id 20003 is position 2 and yields groups[2].id,
    // while a position past the list yields nothing.
    if (id < kGroupBase || id > kGroupLast || size_t(id - kGroupBase) >= state.groups.size())
        return std::nullopt;
    return state.groups[size_t(id - kGroupBase)].id;
}

MenuSpec BuildLogoMenu()
{
    MenuSpec menu;
    menu.items = {Item(kLogoSettings, "台标设置..."), Item(kSendLogos, "发送所有台标"),
                  Item(kSaveMonitorLogo, "保存此显示器台标")};
    return menu;
}

MenuSpec BuildWindowMenu(const WindowMenuState& s)
{
    const ModelRow& model = ModelRowOf(s.model);
    // With ledKind set, everything pushed through `m` ends up in the "高级" popup added last, and
    // only items pushed to `top` stay at the top level.
    const bool advanced = model.ledKind;
    const bool obm = s.obm == 1;
    const bool single = s.selectionCount < 2;
    Items top;
    Items more;
    // Must be a reference: items are pushed through it and `more` is moved into the popup at the
    // end.
    Items& m = advanced ? more : top;

    m.push_back(Item(kClearVideo, "清空视频窗口"));
    if (!obm)
        m.push_back(Item(kClearLogos, "清空台标"));
    if (s.onBody && single) {
        m.push_back(Separator());
        m.push_back(Item(kRename, "重新命名", "menu"));
    }
    if (s.onBody || !single) {
        Items group;
        if (!s.groups.empty()) {
            Items bind;
            // The bound keeps every bind id within kGroupLast, the range BoundGroupOf accepts.
            for (size_t i = 0; i < s.groups.size() && i <= size_t(kGroupLast - kGroupBase); ++i)
                bind.push_back(MenuSpec::item(kGroupBase + int(i), s.groups[i].name));
            group.push_back(Popup("绑定分组", std::move(bind)));
        }
        group.push_back(Item(kUnbindGroups, "解开绑定"));
        group.push_back(Separator());
        group.push_back(Item(kNewGroup, "创建新分组并绑定"));
        m.push_back(Popup("分组", std::move(group)));
        m.push_back(Separator());

        // A source is checked only for a single selection whose clicked window is known, since
        // several windows may show different sources.
        const bool mayCheck = single && s.hasClicked;
        // The advanced list is sorted by id with duplicates removed; the plain list keeps the
        // processor's order as given.
        if (advanced)
            top.push_back(
                Popup("信号源切换", SourceItems(ById(s.sources), kSourceBase, kSourceLast, mayCheck, s.clickedSource)));
        else
            m.push_back(
                Popup("窗口选择信号源", SourceItems(s.sources, kSourceBase, kSourceLast, mayCheck, s.clickedSource)));
        // Offered only when the clicked window belongs to a group (clickedGroup above 0), and its
        // current source is always allowed to be checked.
        if (s.onBody && single && s.hasClicked && s.clickedGroup > 0)
            m.push_back(Popup("分组选择信号源",
                              SourceItems(s.sources, kGroupSourceBase, kGroupSourceLast, true, s.clickedSource)));
        m.push_back(Separator());
    }
    top.push_back(Item(kExecute, "执行"));
    if (s.onBody && single) {
        if (!s.activeLocked)
            top.push_back(Item(kWindowPosition, "设置", "window menu"));
        top.push_back(Separator());
        if (!s.activeFullScreen) {
            top.push_back(Item(kFullScreenOn, "全屏显示"));
            m.push_back(Item(kMaximizeInCell, "单元内最大化"));
        } else {
            top.push_back(Item(kFullScreenOff, "取消全屏"));
        }
        m.push_back(Item(kSizeToSource, "原始尺寸"));
        if (advanced)
            top.push_back(Item(kPointToPoint, "点对点显示", s.hasClicked && !s.clickedScaled));
        if (!model.sideBySide)
            m.push_back(Item(kSplit, "拆分窗口"));
        m.push_back(Separator());
        m.push_back(Item(kLock, "锁定窗口"));
        m.push_back(Item(kUnlock, "取消锁定"));
        m.push_back(Separator());
        m.push_back(Popup("层操作", {Item(kRaiseLayer, "层上移"), Item(kLowerLayer, "层下移"),
                                     Item(kLayerToTop, "层置顶"), Item(kLayerToBottom, "层置底")}));
    } else if (!single) {
        m.push_back(Separator());
        m.push_back(Item(kLock, "锁定窗口"));
        m.push_back(Item(kUnlock, "取消锁定"));
        m.push_back(Popup("对齐方式", {Item(kAlignLeft, "左对齐"), Item(kAlignRight, "右对齐"),
                                       Item(kAlignTop, "上对齐"), Item(kAlignBottom, "下对齐")}));
        m.push_back(Popup("尺寸调整", {Item(kSameWidth, "使宽度相同"), Item(kSameHeight, "使高度相同"),
                                       Item(kSameSize, "使尺寸相同")}));
        if (s.selectionCount == 2)
            m.push_back(Popup("吸附", {Item(kSnapLeft, "吸附到左边"), Item(kSnapRight, "吸附到右边"),
                                       Item(kSnapTop, "吸附到上边"), Item(kSnapBottom, "吸附到下边")}));
    }
    m.push_back(Separator());
    if (!obm)
        m.push_back(Item(kSaveMonitorLogo, "保存此显示器台标"));
    m.push_back(Item(kSave, "保存"));
    m.push_back(Item(kSaveAs, "另存为", "menu"));
    if (s.planType == 1 && !obm) {
        m.push_back(Separator());
        m.push_back(Item(kStandardOutputPlan, "创建标准输出方案"));
    }
    m.push_back(Separator());
    m.push_back(Item(kFitModule, "自适应模式", s.fitModule));
    m.push_back(Item(kTransparent, "透明效果", s.transparent));
    m.push_back(Item(kAutoExecute, "自动执行", s.autoExecute));
    // Needs a model that stores plans and a plan with at least one window.
    if (model.storesPlans && s.planWindowCount > 0)
        top.push_back(Item(kSaveToProcessor, "保存至处理器", "menu"));
    if (advanced)
        top.push_back(Item(kClearGuideLines, "清空网格"));
    if (advanced)
        top.push_back(Popup("高级", std::move(more)));
    else
        top.push_back(EmptyPopup("高级"));

    MenuSpec menu;
    menu.items = std::move(top);
    return menu;
}

MenuSpec BuildWatchSlotMenu(const WatchMenuState& s)
{
    Items items;
    const int count = int(s.sources.size());
    // Layouts need at least two sources; each row's minSources raises that, e.g. three sources
    // offer 1 x 1, 1 x 2 and 1 x 3 only.
    if (count >= 2) {
        static constexpr struct {
            int item;
            int minSources;
            const char* text;
        } kLayouts[] = {{2, 2, "1 x 1 布局"},
                        {3, 2, "1 x 2 布局"},
                        {4, 3, "1 x 3 布局"},
                        {5, 4, "2 x 2 布局"},
                        {6, 8, "2 x 4 布局"}};
        Items layouts;
        for (const auto& layout : kLayouts) {
            if (count < layout.minSources)
                continue;
            const GridShape shape = WatchLayoutShape(layout.item);
            // Checked only when a watch window exists and its rows and columns equal the layout's
            // shape.
            layouts.push_back(
                Item(layout.item, layout.text, s.hasWatch && s.rows == shape.rows && s.cols == shape.cols));
        }
        items.push_back(Popup("画面布局", std::move(layouts)));
        items.push_back(Separator());
    }
    if (s.hasWatch) {
        items.push_back(Item(kWatchClearCell, "清除信号源"));
        items.push_back(Separator());
    }
    // The range is open up to INT32_MAX, so every non-negative source id gets an item; its check
    // needs an existing watch and a match with the cell's source.
    for (MenuSpec& item : SourceItems(s.sources, kWatchSourceBase, INT32_MAX, s.hasWatch, s.cellSource))
        items.push_back(std::move(item));
    MenuSpec menu;
    menu.items = std::move(items);
    return menu;
}

} // namespace wallmenu
