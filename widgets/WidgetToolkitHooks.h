#pragma once
// Connects the calls that the application and the device layer make into the widget toolkit
// (making and driving the widget manager, the dialog registry's removals, the widget cursor,
// the presentation rectangles) to the toolkit's own operations. Called once at start-up,
// before the application object is made, since its constructor makes the manager.
void InstallWidgetToolkitHooks();
