/*
 * Exercises the two-way link between a removal listener and the widgets attached to it, and two
 * small defaults of the toolkit. A widget holds one listener and the listener holds a list of its
 * widgets, so attaching, removal and destruction of either end must update both sides. Removal
 * cuts the link first, then calls the listener, then runs the widget's own removal, and the tests
 * read that order from one shared event log. Calling Take() before a step throws away what the
 * set-up logged.
 */
#include "WidgetTestSupport.h"

#include "widgets/ButtonListener.h"
#include "widgets/RemovalListener.h"
#include "widgets/RemovalWidget.h"

using namespace widgettest;

namespace {

class Listener final : public RemovalListener {
public:
    Listener(EventLog* eventLog, std::string listenerName) : log(eventLog), name(std::move(listenerName)) {}
    ~Listener() { log->push_back(name + ":Destroyed"); }
    void OnWidgetRemoved(int serial) override
    {
        log->push_back(name + ":Removed " + std::to_string(serial));
        // Nothing touches a member after this call, because the callback may delete the listener.
        if (onRemoved)
            onRemoved();
    }
    EventLog* log;
    std::string name;
    std::function<void()> onRemoved;
};

// A widget that reports leaving its container, as the stock widgets with a removal base do.
class ReportingWidget : public RecordingWidget, public RemovalWidget {
public:
    using RecordingWidget::RecordingWidget;
    void OnRemovedFromContainer(WidgetContainer* p) override
    {
        // Told before the base class logs, so the listener's entry precedes "w:Removed".
        NotifyRemoved(serial);
        RecordingWidget::OnRemovedFromContainer(p);
    }
};

class RemovalTest : public WidgetTest {
protected:
    ReportingWidget* MakeReporting(const std::string& name)
    {
        auto w = std::make_unique<ReportingWidget>(&log, name);
        ReportingWidget* raw = w.get();
        owned.push_back(std::move(w));
        return raw;
    }
};

TEST_F(RemovalTest, AttachingElsewhereMovesTheWidget)
{
    Listener first(&log, "first"), second(&log, "second");
    ReportingWidget* w = MakeReporting("w");
    first.AttachWidget(w);
    // Attaching the same widget twice must not list it twice.
    first.AttachWidget(w);
    EXPECT_EQ(first.removalWidgets.size(), 1u);
    second.AttachWidget(w);
    EXPECT_TRUE(first.removalWidgets.empty());
    EXPECT_EQ(w->removalListener, &second);
    first.AttachWidget(nullptr);

    manager->AddWidget(w);
    manager->MouseMove(0, 0);
    Take();
    manager->RemoveWidget(w);
    // The widget has left the manager before its listener hears of it, then the default removal runs.
    EXPECT_EQ(Take(), (EventLog{"second:Removed " + std::to_string(w->serial), "w:Removed"}));
    EXPECT_TRUE(second.removalWidgets.empty());
    EXPECT_EQ(w->removalListener, nullptr);
    // Once per attachment.
    manager->AddWidget(w);
    // The first removal ended the attachment, so this one logs nothing from second.
    manager->RemoveWidget(w);
    EXPECT_EQ(Take(), (EventLog{"w:AddedToManager", "w:Removed"}));
}

TEST_F(RemovalTest, EitherSideMayGoFirst)
{
    ReportingWidget* w = MakeReporting("w");
    {
        Listener gone(&log, "gone");
        // The listener dies first here and has to clear the widget's pointer to it, or the removal
        // below would call a dead object.
        gone.AttachWidget(w);
    }
    EXPECT_EQ(w->removalListener, nullptr);
    manager->AddWidget(w);
    Take();
    manager->RemoveWidget(w);
    EXPECT_EQ(Take(), EventLog{"w:Removed"});

    Listener stays(&log, "stays");
    {
        // The other order: plain dies at the end of the block and must take itself off the list of
        // stays.
        struct Plain : Widget, RemovalWidget {} plain;
        stays.AttachWidget(&plain);
        EXPECT_EQ(stays.removalWidgets.size(), 1u);
    }
    EXPECT_TRUE(stays.removalWidgets.empty());
}

TEST_F(RemovalTest, AListenerDestroyedWhileBeingToldIsNotUsedAfterwards)
{
    ReportingWidget* w = MakeReporting("w");
    auto* listener = new Listener(&log, "l");
    listener->AttachWidget(w);
    listener->onRemoved = [listener, w] {
        EXPECT_EQ(w->removalListener, nullptr); // detached before the call
        EXPECT_TRUE(listener->removalWidgets.empty());
        delete listener;
    };
    manager->AddWidget(w);
    Take();
    manager->RemoveWidget(w);
    EXPECT_EQ(Take(), (EventLog{"l:Removed " + std::to_string(w->serial), "l:Destroyed", "w:Removed"}));
}

TEST(ButtonListenerDefaults, PressClicksReachOnButtonPress)
{
    struct OnlyPress : ButtonListener {
        std::vector<int> presses;
        void OnButtonPress(int id) override { presses.push_back(id); }
    } listener;
    ButtonListener& base = listener;
    base.OnButtonPressClicks(7, 1);
    // The default forwards the id and drops the click count, so a double press is still one entry.
    base.OnButtonPressClicks(8, 2);
    base.OnButtonClick(7);
    base.OnButtonMouseMove(7, 1, 2);
    EXPECT_EQ(listener.presses, (std::vector<int>{7, 8}));
}

TEST(WidgetSerials, EveryWidgetGetsTheNextSerial)
{
    Widget first;
    Widget second;
    // Only a lower bound, since widgets made earlier in the same process have used up serials.
    EXPECT_GE(first.serial, 1);
    EXPECT_EQ(second.serial, first.serial + 1);
    // The counter holds the last serial given out, not the next one.
    EXPECT_EQ(gWidgetSerialCounter, second.serial);
}

} // namespace
