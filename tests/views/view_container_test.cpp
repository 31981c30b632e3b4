// The view manager, the navigation view and the tabbed view container with
// real wall views of real plans, prompts scripted through the modal seam.
#include <QPointer>
#include <stdexcept>

#include "core/event_pump.h"
#include "tests/support/ui/screenshot.h"
#include "tests/views/view_test_support.h"
#include "views/multi_screen_view.h"
#include "views/navigation_view.h"
#include "views/switch_view.h"
#include "views/view_tab_container.h"

using tavrix::test::pixelAt;
using tavrix::test::Prompt;
using tavrix::test::screenshot;

namespace {

// Every test here registers and looks up views through this one shared manager instance.
CViewManager& Manager()
{
    return CViewManager::get_instance();
}

// Counts close events, to show that HideView closes a widget it did not make instead of parking
// it.
class ClosingWidget : public QWidget {
public:
    using QWidget::QWidget;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// Only the yes/no questions, in the order asked; informs and file choices in the same record are
// skipped.
std::vector<QString> YesNoTexts()
{
    std::vector<QString> texts;
    for (const Prompt& p : tavrix::test::scriptedModal().prompts())
        if (p.kind == Prompt::YesNo)
            texts.push_back(p.text);
    return texts;
}

class ViewManager : public ViewsTest {
protected:
    QWidget host;
};

class TabContainer : public ViewsTest {
protected:
    // The scripted modal is reset so earlier prompts are not counted. The container fills an 800 x
    // 600 frame and shows the navigation view as its home view, the one seen when no recorded tab
    // is selected.
    void SetUp() override
    {
        ViewsTest::SetUp();
        modal().reset();
        frame.resize(800, 600);
        container = new CViewTabContainer(&frame);
        container->resize(800, 600);
        frame.show();
        home = Manager().CreateView(container, "VNavigation", CViewManager::FactoryOf<CNavigationView>());
        container->ShowHomeView(home);
    }

    // Opens the plan in a wall view under a tab of that id.
    QWidget* OpenWall(unsigned id, const std::shared_ptr<CQelPlan>& plan)
    {
        // Named by tab id so each tab gets its own record; the plan is set before AddView, since
        // adding the tab selects it and with it the view's plan.
        QWidget* view = Manager().CreateView(container, QString("VMultiScreen_%1").arg(id),
                                             CViewManager::FactoryOf<CMultiScreenView>());
        static_cast<CMultiScreenView*>(view)->SetPlan(plan);
        EXPECT_TRUE(container->AddView(id, QString::fromStdString(plan->GetName()), view));
        return view;
    }

    // Closes through the tab strip by the tab's index, so the container's closing path runs with
    // its questions and saves.
    void CloseTabOf(unsigned id) { container->Tabs().CloseTab(container->Tabs().Geometry().IndexOfId(int(id))); }

    QWidget frame;
    CViewTabContainer* container = nullptr;
    QWidget* home = nullptr;
};

} // namespace

TEST_F(ViewManager, GivesAHiddenViewBackAndMakesANewOneForAShownName)
{
    QWidget other;
    QWidget* first = Manager().CreateView(&host, "VMultiScreen_1", CViewManager::FactoryOf<CMultiScreenView>());
    ASSERT_NE(first, nullptr);
    Manager().HideView(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_NE(first->parentWidget(), &host); // parked, never top level
    EXPECT_FALSE(first->isWindow());

    host.show();
    // The hidden view of that name is handed back and reparented, so the empty factory is never
    // called on.
    EXPECT_EQ(Manager().CreateView(&other, "VMultiScreen_1", {}), first);
    EXPECT_EQ(first->parentWidget(), &other);
    other.show();
    EXPECT_TRUE(first->isVisible());

    // The first view is shown now, so the same name gets a new view and the record moves to it.
    QWidget* second = Manager().CreateView(&host, "VMultiScreen_1", CViewManager::FactoryOf<CMultiScreenView>());
    EXPECT_NE(second, first);
    EXPECT_EQ(Manager().FindView("VMultiScreen_1"), second);

    // A factory that fails or throws, or no parent: null, the record kept.
    const CViewManager::ViewFactory throwing = [](QWidget*) -> QWidget* { throw std::runtime_error("no"); };
    Manager().HideView(second);
    EXPECT_EQ(Manager().CreateView(&host, "VX", throwing), nullptr);
    EXPECT_EQ(Manager().CreateView(&host, "VX", [](QWidget*) { return nullptr; }), nullptr);
    // Null even though second is hidden under this name and could be handed back.
    EXPECT_EQ(Manager().CreateView(nullptr, "VMultiScreen_1", {}), nullptr);
    EXPECT_EQ(Manager().FindView("VX"), nullptr);
    EXPECT_EQ(Manager().FindView("VMultiScreen_1"), second);
}

TEST_F(ViewManager, TellsKindsAndClosesForeignWidgets)
{
    QWidget* nav = Manager().CreateView(&host, "VNavigation", CViewManager::FactoryOf<CNavigationView>());
    QWidget* wall = Manager().CreateView(&host, "VMultiScreen_1", CViewManager::FactoryOf<CMultiScreenView>());
    QPointer<QWidget> sw = Manager().CreateView(&host, "VSwitch_1", CViewManager::FactoryOf<CSwitchView>());
    auto* plain = new ClosingWidget(&host);
    // Kinds by view class: 1 navigation, 2 wall, 3 switch, 0 for any other widget or null.
    EXPECT_EQ(CViewManager::GetViewKind(nav), 1);
    EXPECT_EQ(CViewManager::GetViewKind(wall), 2);
    EXPECT_EQ(CViewManager::GetViewKind(sw), 3);
    EXPECT_EQ(CViewManager::GetViewKind(plain), 0);
    EXPECT_EQ(CViewManager::GetViewKind(nullptr), 0);
    // The QPointer clears itself when its widget is deleted, so the call below gets null.
    delete sw.data();
    EXPECT_EQ(CViewManager::GetViewKind(sw), 0);
    // The record of a deleted view is not handed out.
    EXPECT_EQ(Manager().FindView("VSwitch_1"), nullptr);
    // The name of a deleted view can be used again for a new one.
    EXPECT_NE(Manager().CreateView(&host, "VSwitch_1", CViewManager::FactoryOf<CSwitchView>()), nullptr);

    host.show();
    plain->show();
    // A widget the manager did not create is closed once and keeps its parent, where a managed
    // view would be parked.
    Manager().HideView(plain);
    EXPECT_EQ(plain->closes, 1);
    EXPECT_EQ(plain->parentWidget(), &host);

    nav->resize(60, 40);
    nav->show();
    // Both corners of a bare navigation view paint mid grey.
    const QImage shot = screenshot(*nav);
    EXPECT_EQ(pixelAt(shot, 2, 2), ui::rgb(128, 128, 128));
    EXPECT_EQ(pixelAt(shot, 57, 37), ui::rgb(128, 128, 128));
}

TEST_F(ViewManager, ChoosesABitmapThroughTheSeam)
{
    modal().reset();
    // Each scripted answer is taken by the next dialog; an empty answer comes back as an empty
    // path.
    modal().answerFile("/tmp/logo.bmp");
    EXPECT_EQ(ChooseBitmapFile(&host), "/tmp/logo.bmp");
    modal().answerFile("");
    EXPECT_EQ(ChooseBitmapFile(&host), "");
    ASSERT_EQ(modal().prompts().size(), 2u);
    const ui::FileChoice& choice = modal().prompts()[0].file;
    EXPECT_FALSE(choice.save);
    EXPECT_EQ(choice.filter, QString::fromUtf8("位图文件(*.bmp)"));
    EXPECT_EQ(choice.defaultSuffix, "bmp");
}

TEST_F(TabContainer, ShowsTheSelectedTabsViewAndPlan)
{
    auto a = NewPlan("方案一");
    auto b = NewPlan("方案二");
    QWidget* va = OpenWall(1, a);
    QWidget* vb = OpenWall(2, b);
    EXPECT_EQ(CQelContext::GetSelPlanId(), b->GetId());
    EXPECT_FALSE(va->isVisible());
    EXPECT_TRUE(vb->isVisible());
    EXPECT_FALSE(home->isVisible());
    // The tab strip takes the top 24 pixels, so the shown view gets 800 x (600 - 24) = 800 x 576
    // below it.
    EXPECT_EQ(container->TabRect(), (Rect{0, 0, 800, 24}));
    EXPECT_EQ(vb->geometry(), QRect(0, 24, 800, 576));
    EXPECT_EQ(container->Tabs().geometry(), QRect(0, 0, 800, 24));
    EXPECT_EQ(container->Tabs().TabCount(), 2);

    // SelectTab takes the tab's id, not its index: id 1 is the first tab and brings back plan a.
    container->SelectTab(1);
    EXPECT_EQ(CQelContext::GetSelPlanId(), a->GetId());
    EXPECT_TRUE(va->isVisible());
    EXPECT_FALSE(vb->isVisible());
    // Lookup by plan name also finds a view whose tab is not shown.
    EXPECT_EQ(container->FindPlanView("方案二"), vb);
    EXPECT_EQ(container->FindPlanView("方案三"), nullptr);

    // Only rectangles that change are applied.
    container->resize(700, 500);
    // 500 - 24 = 476; a second layout pass right after finds no rectangle to change and returns 0.
    EXPECT_EQ(va->geometry(), QRect(0, 24, 700, 476));
    EXPECT_EQ(container->LayoutChildren(), 0);

    // Chinese names in tab texts; unmodified plans never saved go quietly.
    EXPECT_EQ(container->Tabs().GetTab(0)->text, QString::fromUtf8("方案一"));
    // Neither plan was modified or ever saved, so each is unloaded with no question; with no tabs
    // left the home view returns and no plan is selected.
    CloseTabOf(1);
    CloseTabOf(2);
    EXPECT_TRUE(modal().prompts().empty());
    EXPECT_EQ(container->CurrentView(), home);
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(CQelContext::GetSelPlanId(), 0);
    EXPECT_FALSE(Loaded(a));
    EXPECT_FALSE(Loaded(b));

    const QImage shot = screenshot(*container);
    EXPECT_EQ(pixelAt(shot, 350, 300), ui::rgb(128, 128, 128));   // the home view
    EXPECT_EQ(pixelAt(shot, 350, 12), ui::rgb(0x50, 0x50, 0x50)); // the empty strip
}

TEST_F(TabContainer, AsksAboutAModifiedPlanWhenItsTabCloses)
{
    auto a = NewPlan("方案一");
    auto b = NewPlan("方案二");
    auto kept = NewPlan("已保存");
    ASSERT_TRUE(Plans()->SavePlanFile(kept));
    OpenWall(1, a);
    OpenWall(2, b);
    OpenWall(3, kept);
    a->SetDirty(true);
    b->SetDirty(true);

    // No drops the modified plan unloaded and unsaved; Yes below writes its file first and clears
    // its modified flag.
    modal().answerYesNo(false);
    CloseTabOf(1);
    EXPECT_EQ(YesNoTexts(), std::vector<QString>{QString::fromUtf8("\"方案一\" 方案还未保存，需要保存吗？")});
    EXPECT_FALSE(Loaded(a));

    modal().answerYesNo(true);
    CloseTabOf(2);
    EXPECT_TRUE(std::filesystem::exists(PlanFile("方案二")));
    EXPECT_FALSE(b->IsDirty());

    CloseTabOf(3); // saved and unchanged: kept without a question
    EXPECT_EQ(YesNoTexts().size(), 2u);
    // A plan with a saved file stays loaded after its tab closes, where the unsaved ones above
    // were unloaded.
    EXPECT_TRUE(Loaded(kept));
    EXPECT_EQ(container->Tabs().TabCount(), 0);
}

TEST_F(TabContainer, CloseAllAsksInIdOrderAndNoLeavesTheFilesAlone)
{
    auto saved = NewPlan("方案一");
    ASSERT_TRUE(Plans()->SavePlanFile(saved));
    const std::string before = ReadFile(PlanFile("方案一"));
    auto fresh = NewPlan("方案二");
    OpenWall(2, saved);
    // Ids run opposite to the opening order, so the questions below come in id order: fresh, id 1,
    // first.
    OpenWall(1, fresh);
    saved->SetDirty(true);
    fresh->SetDirty(true);

    modal().answerYesNo(false); // a signal ends the question: no answer, nothing dropped
    // The predicate is false on its first call and true from its second; CloseAll then gives up no
    // plan and fresh stays loaded.
    EXPECT_TRUE(container->CloseAll([checks = 0]() mutable { return ++checks > 1; }).empty());
    EXPECT_TRUE(Loaded(fresh));
    modal().reset();
    modal().answerYesNo(false);
    modal().answerYesNo(false);
    // After two Noes the plans come back in id order, and both tabs are still open afterwards.
    EXPECT_EQ(container->CloseAll(), (std::vector<std::shared_ptr<CQelPlan>>{fresh, saved}));
    EXPECT_EQ(YesNoTexts(), (std::vector<QString>{QString::fromUtf8("\"方案二\" 方案还未保存，需要保存吗？"),
                                                  QString::fromUtf8("\"方案一\" 方案还未保存，需要保存吗？")}));
    EXPECT_EQ(container->Tabs().TabCount(), 2);

    // Shut-down: the views go without writing their plans.
    Manager().DestroyViews();
    EXPECT_EQ(container->CurrentView(), nullptr);
    ASSERT_TRUE(Plans()->SavePlanList());
    EXPECT_EQ(ReadFile(PlanFile("方案一")), before);
    EXPECT_FALSE(std::filesystem::exists(PlanFile("方案二")));
    CQelPlanMan reread;
    ASSERT_TRUE(reread.LoadPlanList());
    EXPECT_EQ(reread.GetSavedNames(), std::vector<std::string>{"方案一"});
}

TEST_F(TabContainer, SavesModifiedPlansAndTellsWhenSavingFails)
{
    auto dirty = NewPlan("方案一");
    auto clean = NewPlan("方案二");
    OpenWall(1, dirty);
    OpenWall(2, clean);
    dirty->SetDirty(true);
    // Only the modified plan is written, with no question, and its flag is cleared; the clean plan
    // that was never saved gets no file.
    container->SaveModifiedPlans();
    EXPECT_TRUE(modal().prompts().empty());
    EXPECT_TRUE(std::filesystem::exists(PlanFile("方案一")));
    EXPECT_FALSE(std::filesystem::exists(PlanFile("方案二")));
    EXPECT_FALSE(dirty->IsDirty());

    // A plan that cannot be written is reported and stays modified, loaded
    // and listed, whichever way it was saved.
    BlockPlanFolder();
    dirty->SetDirty(true);
    modal().expectInform();
    container->SaveModifiedPlans();
    modal().answerYesNo(true);
    EXPECT_TRUE(container->CloseAll().empty());
    modal().answerYesNo(true);
    modal().expectInform();
    CloseTabOf(1);
    int failures = 0;
    for (const Prompt& p : modal().prompts())
        failures += p.kind == Prompt::Inform && p.text == QString::fromUtf8("方案保存失败，请重试!");
    // Two failure informs over the three tries. Whatever the path, the plan stays modified, loaded
    // and listed from its earlier successful save.
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(dirty->IsDirty());
    EXPECT_TRUE(Loaded(dirty));
    EXPECT_EQ(Plans()->GetSavedNames(), std::vector<std::string>{"方案一"});
}

TEST_F(TabContainer, SurvivesTabsWithoutRecordsAndViewsDeletedWhileParked)
{
    auto a = NewPlan("方案一");
    auto b = NewPlan("方案二");
    QPointer<QWidget> va = OpenWall(1, a);
    QWidget* vb = OpenWall(2, b);

    // A tab the container has no record of shows the home view.
    container->Tabs().AddTab(9, "x");
    // 9 is a tab id the container never recorded.
    container->SelectTab(9);
    EXPECT_EQ(container->CurrentView(), home);
    EXPECT_EQ(CQelContext::GetSelPlanId(), 0);
    CloseTabOf(9);
    // Closing and closed notices for ids with no tab must leave the container usable for the steps
    // below.
    emit container->Tabs().notify(ui::Notify{CUiTabWnd::NotifyClosing, 42, CUiTabWnd::KindClose});
    emit container->Tabs().notify(ui::Notify{CUiTabWnd::NotifyClosed, 0, CUiTabWnd::KindClose});

    // The parked view of tab 1 is deleted behind the container's back.
    delete va.data();
    // The record's view is gone, so selecting its tab falls back to the home view; closing it then
    // shows the remaining tab's view.
    container->SelectTab(1);
    EXPECT_EQ(container->CurrentView(), home);
    CloseTabOf(1);
    EXPECT_EQ(container->CurrentView(), vb);

    // A second view under an id in use: no tab, the record names it.
    QWidget* other = Manager().CreateView(container, "VMultiScreen_7", CViewManager::FactoryOf<CMultiScreenView>());
    // Id 2 is taken: AddView refuses and adds no tab, yet the record for id 2 now points at the
    // new view.
    EXPECT_FALSE(container->AddView(2, "again", other));
    EXPECT_EQ(container->Tabs().TabCount(), 1);
    EXPECT_EQ(container->RecordedView(2), other);

    QWidget other2;
    // Returns the previous parent, the container, after moving the view under other2.
    EXPECT_EQ(CViewTabContainer::SetWndParent(other, &other2), container);
    EXPECT_EQ(other->parentWidget(), &other2);
}

TEST_F(TabContainer, FindsSwitchViewsByPlanName)
{
    // Switch plans go through a switch view; adding its tab selects its plan as a wall view's
    // does.
    auto plan = NewPlan("切换方案", kPlanSwitch);
    auto* view =
        static_cast<CSwitchView*>(Manager().CreateView(container, "VSwitch_1", CViewManager::FactoryOf<CSwitchView>()));
    view->SetSwitchPlan(plan);
    ASSERT_TRUE(container->AddView(5, "切换方案", view));
    EXPECT_EQ(CQelContext::GetSelPlanId(), plan->GetId());
    EXPECT_EQ(container->FindPlanView("切换方案"), view);
    // Setting a switch modifies the plan, so closing asks, and No unloads it unsaved.
    plan->SetSwitch(10503, 101);
    modal().answerYesNo(false);
    CloseTabOf(5);
    EXPECT_FALSE(Loaded(plan));
}
