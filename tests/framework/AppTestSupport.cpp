/*
 * Lets tests run the application's main loop and input dispatch and read back what happened. Probe
 * widgets and dialogs append short text entries to a log the test owns, so the order of events can
 * be compared as a list of strings. A FrameProbe hooks a probe widget and a plain screen image
 * into the widget manager and unhooks them when destroyed. For tests that need a device, a main
 * window and a windowed device layer can be set up instead.
 */
#include "tests/framework/AppTestSupport.h"

#include "platform/win32/Cursors.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

namespace apptest {

ProbeWidget::ProbeWidget(std::vector<std::string>* log) : events(log) { deleteWhenRemoved = 0; }

void ProbeWidget::Note(const std::string& event)
{
    // Without a log the input is dropped; the counts and fractions are still kept.
    if (events)
        events->push_back(event);
}

void ProbeWidget::UpdateUnpaused()
{
    ++updates;
    if (redrawEachUpdate)
        SetNeedsRedraw();
}

void ProbeWidget::UpdateFractionUnpaused(float frac) { fractions.push_back(frac); }

void ProbeWidget::Draw(Graphics*)
{
    ++draws;
    // Makes a draw look slow without real waiting.
    if (drawCostMs)
        platform::AdvanceManualClock(drawCostMs);
}

void ProbeWidget::OnMouseMove(int mx, int my) { Note("Move " + std::to_string(mx) + "," + std::to_string(my)); }

void ProbeWidget::OnMouseDown(int mx, int my, int clickCode)
{
    Note("Down " + std::to_string(mx) + "," + std::to_string(my) + " " + std::to_string(clickCode));
}

void ProbeWidget::OnMouseUp(int mx, int my, int clickCode)
{
    Note("Up " + std::to_string(mx) + "," + std::to_string(my) + " " + std::to_string(clickCode));
}

void ProbeWidget::OnMouseWheel(int delta) { Note("Wheel " + std::to_string(delta)); }
void ProbeWidget::OnMouseEnter() { Note("Enter"); }
void ProbeWidget::OnMouseLeave() { Note("Leave"); }
void ProbeWidget::OnKeyDown(int virtualKey) { Note("KeyDown " + std::to_string(virtualKey)); }
void ProbeWidget::OnKeyUp(int virtualKey) { Note("KeyUp " + std::to_string(virtualKey)); }
void ProbeWidget::OnKeyChar(wchar_t ch) { Note("Char " + std::to_string(static_cast<int>(ch))); }

ProbeDialog::ProbeDialog(std::vector<std::string>* log, std::string dialogName, bool isModal)
    : events(log), name(std::move(dialogName))
{
    modal = isModal;
    width = 100;
    height = 80;
}

// Uses the log unchecked, unlike the probe widget, so it must be non-null and outlive the dialog.
ProbeDialog::~ProbeDialog() { events->push_back(name + " deleted"); }

void ProbeDialog::OnDialogAdded() { events->push_back(name + " added"); }

FrameProbe::FrameProbe(ZarnAppBase* application, std::vector<std::string>* log)
    : app(application), screen(std::make_unique<Image>(false)), probe(std::make_unique<ProbeWidget>(log))
{
    screen->Create(app->width, app->height);
    probe->Resize(0, 0, app->width, app->height);
    WidgetManager* manager = app->widgetManager;
    manager->SetMouseRects(Rect(0, 0, app->width, app->height), Rect(0, 0, app->width, app->height));
    manager->screenImage = screen.get();
    manager->AddWidget(probe.get());
}

FrameProbe::~FrameProbe()
{
    // app is dereferenced only while it is still the global application. The widget must leave the
    // manager before the unique_ptr members free it.
    if (gZarnApp == app && app->widgetManager) {
        app->widgetManager->RemoveWidget(probe.get());
        // Another screen image, such as a device's, may have replaced this one since; it is then
        // left in place.
        if (app->widgetManager->screenImage == screen.get())
            app->widgetManager->screenImage = nullptr;
    }
}

// A repeated call changes nothing: registering an existing class name fails, and the result is
// ignored.
void RegisterAppWindowClasses()
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &ZarnAppBase::WindowProc;
    windowClass.lpszClassName = L"MainWindow";
    RegisterClassW(&windowClass);
    windowClass.style = 0;
    windowClass.lpszClassName = L"InvisWindow";
    RegisterClassW(&windowClass);
}

D3DInitResult AttachWindowedDevice(ZarnAppBase* app)
{
    RegisterAppWindowClasses();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer = {0, 0, app->width, app->height};
    // Grows the client area by the caption and borders. left and top turn negative, so the
    // window's size is the difference of the edges.
    AdjustWindowRect(&outer, style, FALSE);
    if (!app->mainWindow)
        app->mainWindow = CreateWindowExW(0, L"MainWindow", L"test", style, 0, 0, outer.right - outer.left,
                                          outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    if (!app->d3dInterface)
        app->d3dInterface = new D3DInterface(app);
    const D3DInitResult result = app->InitDisplay();
    if (result == RESULT_OK && app->widgetManager)
        app->widgetManager->screenImage = app->d3dInterface->GetScreenImage();
    return result;
}

} // namespace apptest
