#include "tests/framework/AppTestSupport.h"

#include "platform/win32/Time.h"

namespace apptest {

Services gServices;

namespace {
void Note(const std::string& event)
{
    if (gServices.events)
        gServices.events->push_back(event);
}
} // namespace

void InstallFakeWidgetManager()
{
    WidgetManagerHooks hooks;
    hooks.create = [](ZarnAppBase*) {
        ++gServices.managersCreated;
        return FakeManager();
    };
    hooks.destroy = [](WidgetManager*) {
        ++gServices.managersDestroyed;
        Note("widget manager deleted");
    };
    hooks.updateTick = [](WidgetManager*) { ++gServices.updateTicks; };
    hooks.updateFrameFraction = [](WidgetManager*, float updates) { gServices.fractions.push_back(updates); };
    hooks.drawFrame = [](WidgetManager*) {
        ++gServices.drawCalls;
        if (gServices.drawCostMs)
            platform::AdvanceManualClock(gServices.drawCostMs);
        return gServices.drawReturns;
    };
    hooks.setNeedsRedraw = [](WidgetManager*) { ++gServices.needsRedraw; };
    hooks.setScreenImage = [](WidgetManager*, Image* screen) { gServices.screenImages.push_back(screen); };
    hooks.removeWidget = [](WidgetManager*, Dialog* dialog) {
        gServices.removedWidgets.push_back(dialog);
        Note("dialog removed");
    };
    hooks.deleteDialog = [](Dialog* dialog) {
        gServices.deletedDialogs.push_back(dialog);
        Note("dialog deleted");
    };
    hooks.clearKeyDownTable = [](WidgetManager*) { ++gServices.keyTableClears; };
    SetWidgetManagerHooks(hooks);
}

void InstallFakeDeviceLayer()
{
    DeviceLayerHooks hooks;
    hooks.init = [](D3DInterface*, HWND, bool, bool) {
        ++gServices.inits;
        return gServices.initResult;
    };
    hooks.displayRefresh = [](D3DInterface*) { return 60; };
    hooks.redraw = [](D3DInterface*) {
        ++gServices.redrawCalls;
        return gServices.redrawSucceeds;
    };
    hooks.cleanup = [](D3DInterface*) { ++gServices.cleanups; };
    hooks.getScreenImage = [](D3DInterface*) { return FakeScreen(); };
    hooks.destroy = [](D3DInterface*) {
        ++gServices.devicesDestroyed;
        Note("device deleted");
    };
    SetDeviceLayerHooks(hooks);
}

} // namespace apptest
