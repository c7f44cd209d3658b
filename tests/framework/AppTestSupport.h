#pragma once
// Shared by the application tests: a widget in the application's own tree that records what
// the main loop and the input dispatch ask of it, a screen image to draw into without a
// device, a device layer on the software device over a real stand-in window, a recording
// music interface, and an application that never leaves the test's working folder.
#include "framework/ZarnAppBase.h"
#include "graphics/D3DInterface.h"
#include "graphics/Image.h"
#include "sound/MusicInterface.h"
#include "widgets/Dialog.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace apptest {

// Records updates, fractions and draws; with a log, also the input it gets. The test owns it
// (it is never queued for deletion).
class ProbeWidget : public Widget {
public:
    explicit ProbeWidget(std::vector<std::string>* log = nullptr);

    std::vector<std::string>* events;
    int updates = 0;
    std::vector<float> fractions;
    int draws = 0;
    bool redrawEachUpdate = true; // each update leaves something to draw
    uint32_t drawCostMs = 0;      // the manual clock advances this much per draw

    void UpdateUnpaused() override;
    void UpdateFractionUnpaused(float frac) override;
    void Draw(Graphics* g) override;
    void OnMouseMove(int mx, int my) override;
    void OnMouseDown(int mx, int my, int clickCode) override;
    void OnMouseUp(int mx, int my, int clickCode) override;
    void OnMouseWheel(int delta) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnKeyDown(int virtualKey) override;
    void OnKeyUp(int virtualKey) override;
    void OnKeyChar(wchar_t ch) override;

private:
    void Note(const std::string& event);
};

// A dialog that notes when it is added and deleted; deleted through the safe-delete list.
class ProbeDialog : public Dialog {
public:
    ProbeDialog(std::vector<std::string>* log, std::string dialogName, bool isModal = true);
    ~ProbeDialog() override;
    void OnDialogAdded() override;
    std::vector<std::string>* events;
    std::string name;
};

// The application's widget manager draws into a plain image (no device) and holds a probe over
// the whole game area. Detached before the application goes.
class FrameProbe {
public:
    explicit FrameProbe(ZarnAppBase* app, std::vector<std::string>* log = nullptr);
    ~FrameProbe();
    ZarnAppBase* app;
    std::unique_ptr<Image> screen;
    std::unique_ptr<ProbeWidget> probe;
};

// Registers "MainWindow" and "InvisWindow" with the application's window procedure, as Init
// does, for tests that make windows without running Init.
void RegisterAppWindowClasses();

// A captioned stand-in window with a client area of the game's size as the application's main
// window (unless it has one), and a device layer initialised over it windowed; the screen image goes to the widget
// manager. The application owns both afterwards.
D3DInitResult AttachWindowedDevice(ZarnAppBase* app);

// Records the music interface calls the application makes.
class RecordingMusic : public MusicInterface {
public:
    explicit RecordingMusic(std::vector<std::string>* log) : events(log) {}
    ~RecordingMusic() override { events->push_back("music deleted"); }
    void StopAllMusic() override { events->push_back("StopAllMusic"); }
    void PauseAllMusic() override { events->push_back("PauseAllMusic"); }
    void ResumeAllMusic() override { events->push_back("ResumeAllMusic"); }
    void SetVolume(double v) override
    {
        volume = v;
        events->push_back("SetVolume " + std::to_string(v));
    }
    void Update() override { ++updates; }
    std::vector<std::string>* events;
    double volume = -1.0;
    int updates = 0;
};

// An application that stays in the test's folder and keeps its settings under its own key.
class TestApp : public ZarnAppBase {
public:
    TestApp()
    {
        companyName = "Travok";
        productName = "Test";
        registryKey = "Travok\\Test";
    }
    bool KeepCurrentDirectory(const char*) override { return true; }
};

} // namespace apptest
