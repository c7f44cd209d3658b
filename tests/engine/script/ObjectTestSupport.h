#pragma once
// Shared by the object command tests: objects, buttons and pictures made for a host before its
// script runs, and a child script widget (a DynamicWidget that runs its own script) standing in
// for the engine's script-running widget: it knows itself as "self" and logs "note" texts.
#include "engine/content/ContentTables.h"
#include "engine/script/Animation.h"
#include "graphics/Image.h"
#include "tests/engine/script/ScriptTestSupport.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace scripttest {

class FakeChild : public Animation<DynamicWidget, FakeChild, void, void> {
public:
    FakeChild(const std::wstring& scriptName, EventLog* log)
        : Animation(scriptName, 0, 0, nullptr, 1.0f), events(log)
    {
        objectsByName[L"self"] = this;
    }
    int HandleCommand(AnimationStatement& s) override
    {
        if (s.command != L"note")
            return 0;
        events->push_back(WStringToString(GetText(L"text")));
        return 2;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            UpdateFractionUnpaused(1.0f);
    }
    EventLog* events;
};

class ObjectTest : public ScriptTest {
protected:
    // An object of the given place and size registered with the host's script.
    DynamicWidget* Place(TestHost* host, const std::wstring& name, float x, float y, int w, int h,
                         Image* image = nullptr)
    {
        auto* object = new DynamicWidget(0, 0, image, 1.0f);
        object->Resize(x, y, w, h);
        host->RegisterObject(name, object);
        return object;
    }
    // The script on a host with one object, "ball", placed so; the host is shown.
    DynamicWidget* RunOnBall(const wchar_t* script, TestHost** hostOut, float x, float y, int w, int h,
                             Image* image = nullptr)
    {
        TestHost* host = Make(script);
        DynamicWidget* ball = Place(host, L"ball", x, y, w, h, image);
        app->widgetManager->AddWidget(host);
        if (hostOut)
            *hostOut = host;
        return ball;
    }
    // A script button in the host, entered as the button commands find it.
    ButtonWidget* Button(TestHost* host, const std::wstring& name, float x, float y, int w, int h)
    {
        auto* button = new ButtonWidget(&host->dispatch);
        button->Resize(x, y, w, h);
        host->AddWidget(button);
        AnimatorRequest record;
        record.button = button;
        record.name = name;
        record.target = L"tapped";
        record.parameter = name;
        record.kind = 3;
        host->buttonsByName[name] = record;
        host->buttonsById[button->serial] = record;
        host->dispatch.AttachWidget(button);
        return button;
    }
    // A picture of columns x rows cels of w x h pixels, kept by the test.
    Image* Picture(int w, int h, uint32_t argb, int columns = 1, int rows = 1)
    {
        auto image = std::make_unique<Image>();
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
        image->SetBits(pixels.data(), w, h, false);
        image->numCols = columns;
        image->numRows = rows;
        pictures.push_back(std::move(image));
        return pictures.back().get();
    }
    // The same in the image table under the name; the application frees it.
    Image* TablePicture(const std::wstring& name, int w, int h, int columns = 1, int rows = 1)
    {
        auto* image = new Image();
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xFFFFFFFF);
        image->SetBits(pixels.data(), w, h, false);
        image->numCols = columns;
        image->numRows = rows;
        image->wideName = name;
        gImages.Set(name, image);
        return image;
    }
    std::wstring Var(TestHost* host, const std::wstring& name)
    {
        auto it = host->variables.find(name);
        return it == host->variables.end() ? L"<unset>" : it->second;
    }

    // Destroyed after the application has deleted the widgets that show them.
    std::vector<std::unique_ptr<Image>> pictures;
};

} // namespace scripttest
