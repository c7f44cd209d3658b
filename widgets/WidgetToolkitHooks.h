#pragma once
// Connects the calls that the device layer makes into the widget toolkit (the widget cursor,
// the presentation rectangles) to the toolkit's own operations. Called once at start-up.
void InstallWidgetToolkitHooks();
