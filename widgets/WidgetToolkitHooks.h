#pragma once
// Connects the calls that the device layer makes into the widget toolkit (the widget cursor,
// hiding it from the tree, the presentation rectangles) to the toolkit's own operations.
// Called once at start-up, before the application object is made.
void InstallWidgetToolkitHooks();
