#pragma once
// Test doubles for the application object: a widget manager and a device layer made of
// hooks that record what the application asks of them, and an application that never
// leaves the test's working folder.
#include "framework/DeviceLayerCalls.h"
#include "framework/WidgetManagerCalls.h"
#include "framework/ZarnAppBase.h"
#include "sound/MusicInterface.h"

#include <string>
#include <vector>

namespace apptest {

// What the hooks saw; the manager and device pointers handed to the application point here.
struct Services {
    int managersCreated = 0;
    int managersDestroyed = 0;
    int updateTicks = 0;
    std::vector<float> fractions;
    int drawCalls = 0;
    bool drawReturns = true;
    uint32_t drawCostMs = 0; // clock advance per widget draw
    int needsRedraw = 0;
    std::vector<Image*> screenImages;
    std::vector<Dialog*> removedWidgets;
    std::vector<Dialog*> deletedDialogs;
    int keyTableClears = 0;

    bool redrawSucceeds = true;
    int redrawCalls = 0;
    int cleanups = 0;
    int inits = 0;
    int initResult = 0;
    int devicesDestroyed = 0;
    std::vector<std::string>* events = nullptr;
};

extern Services gServices;

inline WidgetManager* FakeManager() { return reinterpret_cast<WidgetManager*>(&gServices); }
inline D3DInterface* FakeDevice() { return reinterpret_cast<D3DInterface*>(&gServices.redrawCalls); }
inline Image* FakeScreen() { return reinterpret_cast<Image*>(&gServices.inits); }

// Installs the recording widget manager (the application makes it in its constructor).
void InstallFakeWidgetManager();
// Installs the recording device layer; the application's d3dInterface is set by the test.
void InstallFakeDeviceLayer();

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
