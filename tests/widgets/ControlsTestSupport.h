#pragma once
// Shared by the tests of the stock controls: an application that records the sounds and
// cursors it is asked for, listeners that write every call into one log, and images made
// from pixels.
#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/CheckboxListener.h"
#include "widgets/SliderListener.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace controlstest {

using EventLog = std::vector<std::string>;

inline std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

class RecordingApp : public ZarnAppBase {
public:
    EventLog* log = nullptr;
    std::vector<int> cursors; // every cursor applied, in order

    void PlaySoundEffect(int soundId) override { Log("Sound " + std::to_string(soundId)); }
    void PlaySoundEffectPanned(int soundId, int pan) override
    {
        Log("Sound " + std::to_string(soundId) + " pan " + std::to_string(pan));
    }
    void ApplyCursor() override { cursors.push_back(cursorNumber); }

private:
    void Log(const std::string& what)
    {
        if (log)
            log->push_back("app:" + what);
    }
};

class RecordingButtonListener : public ButtonListener {
public:
    explicit RecordingButtonListener(EventLog* eventLog, std::string listenerName = "button")
        : log(eventLog), name(std::move(listenerName))
    {
    }
    EventLog* log;
    std::string name;

    void OnButtonPressClicks(int id, int clickCount) override
    {
        Log("PressClicks " + std::to_string(id) + " n" + std::to_string(clickCount));
    }
    void OnButtonClick(int id) override { Log("Click " + std::to_string(id)); }
    void OnButtonHeld(int id) override { Log("Held " + std::to_string(id)); }
    void OnButtonEnter(int id) override { Log("Enter " + std::to_string(id)); }
    void OnButtonLeave(int id) override { Log("Leave " + std::to_string(id)); }
    void OnButtonMouseMove(int id, int x, int y) override
    {
        Log("Move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }

private:
    void Log(const std::string& what) { log->push_back(name + ":" + what); }
};

class RecordingCheckboxListener : public CheckboxListener {
public:
    explicit RecordingCheckboxListener(EventLog* eventLog) : log(eventLog) {}
    EventLog* log;
    void OnCheckboxChanged(int id, bool checked) override
    {
        log->push_back("checkbox:Changed " + std::to_string(id) + " " + (checked ? "on" : "off"));
    }
};

class RecordingSliderListener : public SliderListener {
public:
    explicit RecordingSliderListener(EventLog* eventLog) : log(eventLog) {}
    EventLog* log;
    void OnSliderChanged(int, double value) override { log->push_back("slider:Changed " + Num(value)); }
    void OnSliderReleased(int, double value) override { log->push_back("slider:Released " + Num(value)); }
};

// An image of the given size, every pixel the given colour (not premultiplied again).
inline std::unique_ptr<Image> SolidImage(int width, int height, uint32_t argb, uint32_t flags = 0)
{
    auto image = std::make_unique<Image>();
    image->flags = flags;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, argb);
    image->SetBits(pixels.data(), width, height, false);
    return image;
}

// A fixture with a recording application, a manager over a 200 x 100 screen, and one log.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are the process's; each test starts from empty ones.
        gImages.Clear();
        gFonts.Clear();
        gSounds.Clear();
        gIntConstants.Clear();
        gRealConstants.Clear();
        gLocalizedTexts.Clear();
        ForgetOpacityThreshold();
        app = std::make_unique<RecordingApp>();
        app->log = &log;
        manager = std::make_unique<WidgetManager>(app.get());
        manager->SetMouseRects(Rect(0, 0, 200, 100), Rect(0, 0, 200, 100));
    }
    void TearDown() override
    {
        manager.reset();
        app->RunQueuedDeletes();
        app.reset();
        ForgetOpacityThreshold();
    }

    EventLog Take()
    {
        EventLog out;
        out.swap(log);
        return out;
    }
    // Only the entries that start with the prefix, the log emptied.
    EventLog Only(const std::string& prefix)
    {
        EventLog out;
        for (const std::string& e : Take())
            if (e.compare(0, prefix.size(), prefix) == 0)
                out.push_back(e);
        return out;
    }

    // Owned by the fixture and deleted after the widgets that show it.
    Image* NewImage(int width, int height, uint32_t argb, uint32_t flags = 0)
    {
        images.push_back(SolidImage(width, height, argb, flags));
        return images.back().get();
    }

    std::vector<std::unique_ptr<Image>> images;
    EventLog log;
    std::unique_ptr<RecordingApp> app;
    std::unique_ptr<WidgetManager> manager;
};

} // namespace controlstest
