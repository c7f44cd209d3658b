#pragma once
// Shared by the interpreter tests: the scripts of tests/fixtures/engine/scripts loaded through
// the content loader, and a menu host whose own commands log and wait:
//   "note"        logs the text of "text" (a variable's name logs its value) and goes on;
//   "halt"        stops the script at the statement (host result 1);
//   "await"       waits while the object named by "id" animates;
//   "await-press" waits for the press of the button named by "button" ("time" as a timer).
#include "engine/AnimationStats.h"
#include "engine/script/InterpreterMenu.h"
#include "engine/widgets/DynamicWidget.h"
#include "framework/StringUtils.h"
#include "tests/engine/EngineTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace scripttest {

using enginetest::EventLog;

class TestHost : public InterpreterMenu {
public:
    TestHost(const std::wstring& scriptName, EventLog* log) : InterpreterMenu(scriptName), events(log)
    {
        deleteWhenRemoved = 0;
    }
    ~TestHost() override
    {
        if (parent)
            RemoveFromParent();
    }

    int HandleCommand(AnimationStatement& s) override
    {
        if (s.command == L"note") {
            events->push_back(WStringToString(GetText(L"text")));
            return 2;
        }
        if (s.command == L"halt") {
            events->push_back("halt");
            return 1;
        }
        if (s.command == L"await") {
            DynamicWidget* object = FindObject(L"id");
            if (!object || !object->IsAnimating())
                return 2;
            waitObject = object;
            waitId = object->serial;
            waitState = WaitObject;
            return 1;
        }
        if (s.command == L"await-press") {
            waitTimer = GetFloat(L"time");
            waitState = WaitPress;
            return 1;
        }
        return 0;
    }
    void OnScriptDone() override { events->push_back("done"); }
    void OnScriptEmpty() override { events->push_back("empty"); }
    void CustomRequest(const std::wstring& action, const std::wstring& parameter, int object) override
    {
        events->push_back("request " + WStringToString(action) + " " + WStringToString(parameter) + " " +
                          std::to_string(object));
    }

    void Frames(int count, float elapsed = 1.0f)
    {
        for (int i = 0; i < count; ++i)
            UpdateFractionUnpaused(elapsed);
    }

    EventLog* events;
};

class RecordingListener : public AnimationListener {
public:
    explicit RecordingListener(EventLog* log) : events(log) {}
    void OnAnimationComplete(int hostId) override { events->push_back("complete " + std::to_string(hostId)); }
    void OnAnimationPersist(int hostId) override { events->push_back("persist " + std::to_string(hostId)); }
    void OnAnimationSignal(int hostId, const std::wstring& message) override
    {
        events->push_back("signal " + std::to_string(hostId) + " " + WStringToString(message));
    }
    EventLog* events;
};

// A test application, the fixture scripts in gAnimationDefinitions, and hosts that are gone
// before the application.
class ScriptTest : public enginetest::AppContentTest {
protected:
    void SetUp() override
    {
        AppContentTest::SetUp();
        folder = std::make_unique<enginetest::ContentFolder>("scripts");
        AnimationStats load(false);
    }
    void TearDown() override
    {
        hosts.clear();
        folder.reset();
        AppContentTest::TearDown();
    }

    // A host of the script, not yet shown.
    TestHost* Make(const std::wstring& scriptName)
    {
        hosts.push_back(std::make_unique<TestHost>(scriptName, &events));
        return hosts.back().get();
    }
    // A host of the script in the widget manager (its script runs).
    TestHost* Show(const std::wstring& scriptName)
    {
        TestHost* host = Make(scriptName);
        app->widgetManager->AddWidget(host);
        return host;
    }
    // A still object registered with the host's script under the name.
    DynamicWidget* AddObject(TestHost* host, const std::wstring& name)
    {
        auto* object = new DynamicWidget(0, 0, nullptr, 1.0f);
        host->RegisterObject(name, object);
        return object;
    }
    EventLog Take()
    {
        EventLog out;
        out.swap(events);
        return out;
    }

    std::unique_ptr<enginetest::ContentFolder> folder;
    std::vector<std::unique_ptr<TestHost>> hosts;
};

} // namespace scripttest
