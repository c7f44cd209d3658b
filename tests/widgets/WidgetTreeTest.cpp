/*
 * Checks how a tree of widgets is kept and walked: child order, update walks that change the tree
 * under way, flags and pausing, adding and removing, coordinates and dirty marking. Tests build a
 * small tree with Make, run an operation and compare fields, the child order or the event log.
 * Children are kept in ascending zOrder, and a later place in the list means drawn later, which
 * the ordering and IsBelow tests rely on. Removing a widget cuts its subtree from the manager but
 * leaves the subtree itself joined.
 */
#include "WidgetTestSupport.h"

#include "engine/content/AppPauseCount.h"

#include <cmath>
#include <limits>

using namespace widgettest;

namespace {

class WidgetTreeTest : public WidgetTest {};

TEST_F(WidgetTreeTest, InsertionKeepsZOrderRunsInAddingOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> adds;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"equal z: the later one is drawn later", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {"a lower z added later goes before", {{"hi", 5}, {"lo", 1}}, {"lo", "hi"}},
        {"a middle z lands between", {{"a", 0}, {"c", 9}, {"b", 4}}, {"a", "b", "c"}},
        {"end of its own run", {{"a1", 1}, {"b", 2}, {"a2", 1}, {"n", -3}}, {"n", "a1", "a2", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWidget* root = Make("root", manager.get());
        for (const auto& [name, z] : c.adds)
            Make(name, root, 0, 0, 0, 0, z);
        // A new child goes after the last one with the same or a lower z: a2 (z 1) passes a1 (z 1)
        // and stops before b (z 2), and n (z -3) goes to the very start.
        EXPECT_EQ(Order(root), c.order);
    }
}

TEST_F(WidgetTreeTest, ReorderingRespectsZOrderAndTellsTheWidget)
{
    enum Op { Front, Back, Behind, InFront };
    struct Case {
        const char* what;
        Op op;
        const char* moved;
        const char* reference;
        std::vector<std::string> order;
    };
    // Children: a(0) b(0) c(0) h(5) k(5).
    const Case cases[] = {
        {"to front stays before higher z", Front, "a", nullptr, {"b", "c", "a", "h", "k"}},
        {"to back goes before its equals", Back, "c", nullptr, {"c", "a", "b", "h", "k"}},
        {"back of a high z stays after lower ones", Back, "k", nullptr, {"a", "b", "c", "k", "h"}},
        {"behind an equal goes right before it", Behind, "c", "a", {"c", "a", "b", "h", "k"}},
        {"behind a higher z: z wins", Behind, "a", "h", {"b", "c", "a", "h", "k"}},
        {"in front of an equal goes right after it", InFront, "a", "b", {"b", "a", "c", "h", "k"}},
        {"in front of a lower z: z wins", InFront, "k", "a", {"a", "b", "c", "k", "h"}},
        {"in front of the last equal", InFront, "h", "k", {"a", "b", "c", "k", "h"}},
        {"reference not a child: from the end", Behind, "a", "stranger", {"b", "c", "a", "h", "k"}},
    };
    // The z value limits the reordering: a widget goes as near to the requested place as its run
    // of equal z allows. Putting a (z 0) behind h (z 5) makes it last among the zeros, and putting
    // k (z 5) in front of a makes it first among the fives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWidget* root = Make("root", manager.get());
        std::map<std::string, Widget*> byName;
        for (auto [name, z] : std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 0}, {"c", 0}, {"h", 5}, {"k", 5}})
            byName[name] = Make(name, root, 0, 0, 0, 0, z);
        byName["stranger"] = Make("stranger");
        Widget* moved = byName[c.moved];
        Widget* ref = c.reference ? byName[c.reference] : nullptr;
        Take();
        switch (c.op) {
        case Front: root->BringToFront(moved); break;
        case Back: root->BringToBack(moved); break;
        case Behind: root->PutBehind(moved, ref); break;
        case InFront: root->PutInFront(moved, ref); break;
        }
        EXPECT_EQ(Order(root), c.order);
        // Just the moved widget is told, and once, though its siblings change place too.
        EXPECT_EQ(Take(), EventLog{std::string(c.moved) + ":ZOrder"});
    }
}

TEST_F(WidgetTreeTest, ReorderingANonChildDoesNothing)
{
    RecordingWidget* root = Make("root", manager.get());
    Make("a", root);
    RecordingWidget* stranger = Make("s");
    Take();
    // Calls that name a widget from elsewhere must leave both the list and that widget alone: no
    // ZOrder or Removed entry, even with a null reference.
    root->BringToFront(stranger);
    root->BringToBack(stranger);
    root->PutBehind(stranger, nullptr);
    root->PutInFront(stranger, nullptr);
    root->RemoveWidget(stranger);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Order(root), std::vector<std::string>{"a"});
}

TEST_F(WidgetTreeTest, SortWidgetsIsStable)
{
    RecordingWidget* root = Make("root", manager.get());
    RecordingWidget* a = Make("a", root);
    Make("b", root);
    RecordingWidget* c = Make("c", root);
    a->zOrder = 3;
    c->zOrder = -1;
    // Writing zOrder does not move a child by itself; the list follows when it is sorted. With a
    // at 3, b at 0 and c at -1 the result is c, b, a.
    root->SortWidgets();
    EXPECT_EQ(Order(root), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(WidgetTreeTest, UpdateWalkSurvivesRemovalAndReordering)
{
    struct Case {
        const char* what;
        std::function<void(RecordingWidget* root, std::vector<RecordingWidget*>& kids)> arrange;
        EventLog updates;
    };
    const Case cases[] = {
        {"a child removing itself does not skip the next",
         [](RecordingWidget* root, std::vector<RecordingWidget*>& k) {
             // The action runs after arrange has returned, so the widget pointer is captured by
             // value.
             k[1]->onUpdate = [root, w = k[1]] { root->RemoveWidget(w); };
         },
         {"a:Update", "b:Update", "c:Update"}},
        {"a child removing the next sibling",
         [](RecordingWidget* root, std::vector<RecordingWidget*>& k) {
             k[0]->onUpdate = [root, w = k[1]] { root->RemoveWidget(w); };
         },
         {"a:Update", "c:Update"}},
        {"a child moved to the front is updated once",
         [](RecordingWidget* root, std::vector<RecordingWidget*>& k) {
             // After this a sits behind c in the list, where a plain walk to the end would meet it
             // a second time.
             k[0]->onUpdate = [root, w = k[0]] { root->BringToFront(w); };
         },
         {"a:Update", "b:Update", "c:Update"}},
        {"a child added during the walk is reached in the same step",
         [this](RecordingWidget* root, std::vector<RecordingWidget*>& k) {
             // Made without a parent, so it joins the tree during b's update. With equal z it goes
             // after c, ahead of where the walk has got to.
             RecordingWidget* late = Make("late");
             k[1]->onUpdate = [root, late] { root->AddWidget(late); };
         },
         {"a:Update", "b:Update", "c:Update", "late:Update"}},
        {"a child removing its parent ends the walk below it",
         [this](RecordingWidget* root, std::vector<RecordingWidget*>& k) {
             // The siblings b and c are still children of root, but root has left the tree, so the
             // walk must not go on to them.
             k[0]->onUpdate = [this, root] { manager->RemoveWidget(root); };
         },
         {"a:Update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWidget* root = Make("root", manager.get());
        root->flagsMod = {0, 0};
        std::vector<RecordingWidget*> kids{Make("a", root), Make("b", root), Make("c", root)};
        c.arrange(root, kids);
        Take();
        manager->UpdateTick();
        EventLog got;
        // Keeps the children's Update entries; root's own and the Removed, ZOrder and
        // AddedToManager entries that the changes cause are left out.
        for (const std::string& e : Take())
            if (e.find(":Update") != std::string::npos && e.rfind("root:", 0) != 0)
                got.push_back(e);
        EXPECT_EQ(got, c.updates);
        for (RecordingWidget* k : kids)
            k->onUpdate = nullptr;
        // Otherwise this case's children would be updated and logged in the next one too. In the
        // last case root is already out and the call does nothing.
        manager->RemoveWidget(root);
    }
}

TEST_F(WidgetTreeTest, UpdateFlagsFollowTheModifiers)
{
    RecordingWidget* frozen = Make("frozen", manager.get());
    // The first value in flagsMod is the flags to add, the second the flags to remove. The removal
    // reaches the children too: inside gets no update, while revived adds the flag back for
    // itself.
    frozen->flagsMod = {0, WIDGETFLAGS_UPDATE};
    RecordingWidget* inside = Make("inside", frozen);
    RecordingWidget* revived = Make("revived", frozen);
    revived->flagsMod = {WIDGETFLAGS_UPDATE, 0};
    RecordingWidget* hidden = Make("hidden", manager.get());
    hidden->SetVisible(false);
    Take();

    manager->UpdateTick();
    EXPECT_EQ(Take(), (EventLog{"revived:Update", "hidden:Update"}));
    manager->UpdateFrameFraction(0.5f);
    EXPECT_EQ(Take(), (EventLog{"revived:Fraction 0.5", "hidden:Fraction 0.5"}));
    // A widget without the flag is not even counted, unlike a paused one, whose count goes on
    // while UpdateUnpaused is held back.
    EXPECT_EQ(inside->updateCnt, 0);
    EXPECT_EQ(revived->updateCnt, 1);
    EXPECT_EQ(revived->lastUpdateCnt, manager->updateCnt);
}

TEST_F(WidgetTreeTest, PausedWidgetsCountUpdatesButDoNotRun)
{
    struct Owner : WidgetContainer {
        bool paused = true;
        bool IsPaused() override { return paused; }
    } owner;
    RecordingWidget* menu = Make("menu", manager.get());
    menu->SetPauseOwner(&owner, false);
    RecordingWidget* child = Make("child", menu); // takes the owner from its parent
    EXPECT_EQ(child->pauseOwner, &owner);
    Take();

    manager->UpdateTick();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(child->updateCnt, 1);
    owner.paused = false;
    manager->UpdateTick();
    EXPECT_EQ(Take(), (EventLog{"menu:Update", "child:Update"}));

    // A null owner is pushed down only when forced.
    menu->SetPauseOwner(nullptr, false);
    EXPECT_EQ(child->pauseOwner, &owner);
    menu->SetPauseOwner(nullptr, true);
    EXPECT_EQ(child->pauseOwner, nullptr);
    // Removal clears it.
    menu->SetPauseOwner(&owner, false);
    menu->RemoveWidget(child);
    EXPECT_EQ(child->pauseOwner, nullptr);
}

TEST_F(WidgetTreeTest, WithoutAnOwnerTheEnginePauseCountDecides)
{
    // Static so that the lambda below can read it without a capture.
    static int32_t count = 0;
    int anyObject = 0;
    // The address just has to be non-null. The reader ignores its argument, so it does not read
    // the object as a GameApp.
    gGameApp = reinterpret_cast<GameApp*>(&anyObject);
    SetAppPauseCountReader([](const GameApp*) { return count; });
    RecordingWidget* w = Make("w", manager.get());
    // Counts above zero mean paused; zero and a negative count do not.
    for (int32_t value : {0, 1, 3, -1}) {
        count = value;
        EXPECT_EQ(w->IsPaused(), value > 0) << value;
    }
    // Both settings outlive the test, so they are reset for later ones; with neither in place, a
    // widget without an owner is not paused.
    SetAppPauseCountReader(nullptr);
    gGameApp = nullptr;
    EXPECT_FALSE(w->IsPaused());
}

TEST_F(WidgetTreeTest, AddingTwiceIsIgnoredAndAnEarlyRemovalRequestIsHonoured)
{
    RecordingWidget* root = Make("root", manager.get());
    RecordingWidget* a = Make("a", root);
    root->AddWidget(a);
    EXPECT_EQ(root->widgets.size(), 1u);

    RecordingWidget* early = Make("early");
    early->RemoveFromParent(); // no parent yet: the request is held
    EXPECT_TRUE(early->removeRequested);
    Take();
    // The held request is carried out as part of the add: the widget joins the manager, is removed
    // again at once, and the flag is cleared so that it does not affect a later add.
    root->AddWidget(early);
    EXPECT_FALSE(root->HasChild(early));
    EXPECT_EQ(early->parent, nullptr);
    EXPECT_EQ(early->manager, nullptr);
    EXPECT_FALSE(early->removeRequested);
    EXPECT_EQ(Take(), (EventLog{"early:AddedToManager", "early:Removed"}));
}

TEST_F(WidgetTreeTest, DetachingAnUnattachedWidgetLeavesNoRequestBehind)
{
    RecordingWidget* root = Make("root", manager.get());
    RecordingWidget* w = Make("w");
    w->deleteWhenRemoved = 1;
    // Unlike RemoveFromParent, this holds no request when there is no parent, so the AddWidget
    // below keeps the widget.
    w->DetachFromParent();
    EXPECT_FALSE(w->removeRequested);
    EXPECT_EQ(w->deleteWhenRemoved, 1);
    root->AddWidget(w);
    EXPECT_TRUE(root->HasChild(w));
    // deleteWhenRemoved is 1 here, yet the widget must live on after a detach, because the fixture
    // still owns it.
    w->DetachFromParent();
    EXPECT_FALSE(root->HasChild(w));
    w->deleteWhenRemoved = 0;
}

TEST_F(WidgetTreeTest, NestedAddsRefreshTheMouseOnceAfterTheOutermost)
{
    manager->mouseInWindow = 1;
    manager->mouseX = 5;
    manager->mouseY = 5;
    RecordingWidget* parent = Make("parent", nullptr, 0, 0, 10, 10);
    RecordingWidget* child = Make("child", nullptr, 0, 0, 10, 10);
    // Starts as true so the check below fails if the hook does not run.
    bool enteredDuringHook = true;
    // Runs inside the outer AddWidget, so the inner add is nested. The inner one leaves the mouse
    // check pending; the outer one then makes it once, when both widgets are in place, and finds
    // the child in front.
    parent->onAddedToManager = [&] {
        parent->AddWidget(child);
        enteredDuringHook = child->isOver != 0;
        EXPECT_TRUE(manager->mouseCheckPending);
    };
    manager->dirty = 0;
    manager->AddWidget(parent);
    EXPECT_FALSE(enteredDuringHook);
    EXPECT_FALSE(manager->mouseCheckPending);
    EXPECT_TRUE(manager->dirty);
    EXPECT_EQ(Take(), (EventLog{"parent:AddedToManager", "child:AddedToManager", "child:Enter", "child:Move 5,5"}));
    EXPECT_FALSE(gAddWidgetGuard);
}

TEST_F(WidgetTreeTest, IsBelowFollowsDrawingOrder)
{
    // back: a (with a1, a2), b (with b1); modal d last.
    RecordingWidget* a = Make("a", manager.get());
    RecordingWidget* a1 = Make("a1", a);
    RecordingWidget* a2 = Make("a2", a);
    RecordingWidget* b = Make("b", manager.get());
    RecordingWidget* b1 = Make("b1", b);
    struct Case {
        Widget* x;
        Widget* y;
        bool below;
    };
    const Case cases[] = {
        {a, b, true},   {b, a, false},  {a1, a2, true}, {a2, b1, true}, {b1, a1, false},
        {a, a, false},  {a1, a, false}, // never below itself or an ancestor
        {a, a1, true},  {b, b1, true},  // ancestors are below their descendants
    };
    // Drawing goes a, a1, a2, b, b1: a parent, then its children, then the next sibling. So a2 is
    // below b1 because its branch a comes before b.
    for (const Case& c : cases)
        EXPECT_EQ(manager->IsBelow(c.x, c.y), c.below) << static_cast<RecordingWidget*>(c.x)->name << " vs "
                                                       << static_cast<RecordingWidget*>(c.y)->name;
}

TEST_F(WidgetTreeTest, CoordinatesConvertThroughTheParentChain)
{
    RecordingWidget* outer = Make("outer", manager.get(), 100, 50, 200, 200);
    RecordingWidget* inner = Make("inner", outer, 10.5f, 20, 50, 50);
    // Adds up the positions along the parents: 1+10.5+100 is 111.5 and 2+20+50 is 72. GetRelPos
    // below undoes it.
    FPoint s = inner->GetScreenPosition(1, 2);
    EXPECT_FLOAT_EQ(s.x, 111.5f);
    EXPECT_FLOAT_EQ(s.y, 72);
    FPoint o = inner->GetAbsOrigin();
    EXPECT_FLOAT_EQ(o.x, 110.5f);
    FPoint r = inner->GetRelPos(111.5f, 72);
    EXPECT_FLOAT_EQ(r.x, 1);
    EXPECT_FLOAT_EQ(r.y, 2);
    RecordingWidget* loose = Make("loose", nullptr, 3, 4);
    FPoint l = loose->GetRelPos(3, 4);
    EXPECT_FLOAT_EQ(l.x, 0);
    EXPECT_FLOAT_EQ(l.y, 0);
}

TEST_F(WidgetTreeTest, ResizeMarksDirtyOnlyOnAChange)
{
    RecordingWidget* w = Make("w", manager.get(), 1, 2, 3, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        int w, h;
        bool dirty;
    };
    // The rows build on each other, starting from what the row before left. NaN does not equal
    // itself, so setting it again still counts as a change.
    const Case cases[] = {{1, 2, 3, 4, false}, {1, 2, 3, 5, true}, {9, 2, 3, 5, true}, {nan, 2, 3, 5, true},
                          {nan, 2, 3, 5, true}};
    for (const Case& c : cases) {
        manager->dirty = 0;
        w->Resize(c.x, c.y, c.w, c.h);
        EXPECT_EQ(manager->dirty != 0, c.dirty);
        EXPECT_EQ(w->height, c.h);
    }
    manager->dirty = 0;
    w->Move(0, 0);
    EXPECT_TRUE(manager->dirty);
    EXPECT_EQ(w->width, 3);
}

TEST_F(WidgetTreeTest, RemovalDetachesTheSubtreeFromTheManager)
{
    RecordingWidget* root = Make("root", manager.get(), 0, 0, 100, 100);
    RecordingWidget* kid = Make("kid", root, 0, 0, 10, 10);
    RecordingWidget* grandkid = Make("grandkid", kid, 0, 0, 10, 10);
    EXPECT_EQ(grandkid->manager, manager.get());
    // The focus sits two levels below the widget that is removed, so the removal has to reach
    // through the subtree to clear it.
    manager->SetFocus(grandkid);
    manager->RemoveWidget(root);
    EXPECT_EQ(root->manager, nullptr);
    EXPECT_EQ(kid->manager, nullptr);
    EXPECT_EQ(grandkid->manager, nullptr);
    EXPECT_EQ(manager->focusWidget, nullptr);
    EXPECT_FALSE(grandkid->hasFocus);
    // The subtree stays together.
    EXPECT_EQ(kid->parent, root);
    EXPECT_TRUE(root->HasChild(kid));
    // Added again, it is managed again.
    manager->AddWidget(root);
    // The manager pointer is set again down to the grandchild, though AddWidget was called for
    // root alone.
    EXPECT_EQ(grandkid->manager, manager.get());
}

TEST_F(WidgetTreeTest, RemoveAllWidgetsRecursive)
{
    RecordingWidget* root = Make("root", manager.get());
    RecordingWidget* kid = Make("kid", root);
    Make("grandkid", kid);
    // The second argument asks for the recursion: kid is emptied as well as taken out of root.
    root->RemoveAllWidgets(false, true);
    EXPECT_TRUE(root->widgets.empty());
    EXPECT_TRUE(kid->widgets.empty());
}

} // namespace
