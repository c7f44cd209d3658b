#pragma once
// Shared by the widget tests: widgets that write every hook call into one event log and can
// run an action from a hook (to remove or re-order themselves mid-walk), and a fixture that
// owns a manager and its widgets in a safe teardown order.
#include "graphics/Graphics.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgettest {

using EventLog = std::vector<std::string>;

class RecordingWidget : public Widget {
public:
    RecordingWidget(EventLog* eventLog, std::string widgetName) : log(eventLog), name(std::move(widgetName))
    {
        deleteWhenRemoved = 0; // the fixture owns it
    }

    EventLog* log;
    std::string name;
    // Run after the hook of that name has been logged.
    std::function<void()> onUpdate, onDraw, onEnter, onLeave, onMouseDown, onMouseUp, onLostFocus, onDrawOnTop,
        onRemovedFromContainer, onAddedToManager;
    // What Draw saw of the Graphics.
    float drawTransX = 0, drawTransY = 0;
    FRect drawClip;
    int32_t drawCount = 0;
    int32_t queueOnTopInDraw = -1; // a priority to queue from Draw, or -1

    void UpdateUnpaused() override { Record("Update", onUpdate); }
    void UpdateFractionUnpaused(float frac) override { Record("Fraction " + Num(frac), nullptr); }
    void Draw(Graphics* g) override
    {
        ++drawCount;
        drawTransX = g->transX;
        drawTransY = g->transY;
        drawClip = g->clip;
        if (queueOnTopInDraw >= 0)
            QueueOnTopDraw(queueOnTopInDraw);
        Record("Draw", onDraw);
    }
    void DrawOnTopAt(Graphics* g, int p) override
    {
        drawTransX = g->transX;
        drawTransY = g->transY;
        Record("OnTop " + std::to_string(p), onDrawOnTop);
    }
    void OnZOrderChanged() override { Record("ZOrder", nullptr); }
    void OnGotFocus() override
    {
        Widget::OnGotFocus();
        Record("GotFocus", nullptr);
    }
    void OnLostFocus() override
    {
        Widget::OnLostFocus();
        Record("LostFocus", onLostFocus);
    }
    void OnKeyChar(wchar_t ch) override { Record("Char " + std::to_string(static_cast<int>(ch)), nullptr); }
    void OnKeyDown(int key) override
    {
        Record("KeyDown " + std::to_string(key), nullptr);
        Widget::OnKeyDown(key);
    }
    void OnKeyUp(int key) override { Record("KeyUp " + std::to_string(key), nullptr); }
    void OnMouseEnter() override { Record("Enter", onEnter); }
    void OnMouseLeave() override { Record("Leave", onLeave); }
    void OnMouseMove(int mx, int my) override { Record("Move " + Pt(mx, my), nullptr); }
    void OnMouseButtonDown(int mx, int my, int button, int count) override
    {
        Record("Down " + Pt(mx, my) + " b" + std::to_string(button) + " n" + std::to_string(count), onMouseDown);
    }
    void OnMouseButtonUp(int mx, int my, int button, int count) override
    {
        Record("Up " + Pt(mx, my) + " b" + std::to_string(button) + " n" + std::to_string(count), onMouseUp);
    }
    void OnMouseDrag(int mx, int my) override { Record("Drag " + Pt(mx, my), nullptr); }
    void OnMouseWheel(int delta) override { Record("Wheel " + std::to_string(delta), nullptr); }
    void OnAddedToManager(WidgetManager* m) override
    {
        Widget::OnAddedToManager(m);
        Record("AddedToManager", onAddedToManager);
    }
    void OnRemovedFromContainer(WidgetContainer* p) override
    {
        Record("Removed", onRemovedFromContainer);
        Widget::OnRemovedFromContainer(p);
    }

    static std::string Pt(int px, int py) { return std::to_string(px) + "," + std::to_string(py); }

private:
    static std::string Num(float f)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", f);
        return buf;
    }
    void Record(const std::string& what, const std::function<void()>& action)
    {
        if (log)
            log->push_back(name + ":" + what);
        if (action)
            action();
    }
};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override { manager = std::make_unique<WidgetManager>(nullptr); }

    void TearDown() override
    {
        for (auto& w : owned)
            w->onUpdate = w->onDraw = w->onEnter = w->onLeave = w->onMouseDown = w->onMouseUp = w->onLostFocus =
                w->onDrawOnTop = w->onRemovedFromContainer = w->onAddedToManager = nullptr;
        manager.reset();
        // Parents before children: a parent's destructor takes its children out while they live.
        for (auto& w : owned)
            w.reset();
    }

    // A widget at (x, y) of size (w, h), added to parent when one is given.
    RecordingWidget* Make(const std::string& name, WidgetContainer* parent = nullptr, float px = 0, float py = 0,
                          int w = 0, int h = 0, int z = 0)
    {
        owned.push_back(std::make_unique<RecordingWidget>(&log, name));
        RecordingWidget* widget = owned.back().get();
        widget->x = px;
        widget->y = py;
        widget->width = w;
        widget->height = h;
        widget->zOrder = z;
        if (parent)
            parent->AddWidget(widget);
        return widget;
    }

    // The names of a container's children in list order.
    static std::vector<std::string> Order(WidgetContainer* c)
    {
        std::vector<std::string> names;
        for (Widget* w : c->widgets)
            names.push_back(static_cast<RecordingWidget*>(w)->name);
        return names;
    }

    // The log since the last call, then emptied.
    EventLog Take()
    {
        EventLog out;
        out.swap(log);
        return out;
    }

    EventLog log;
    std::vector<std::unique_ptr<RecordingWidget>> owned;
    std::unique_ptr<WidgetManager> manager;
};

} // namespace widgettest
