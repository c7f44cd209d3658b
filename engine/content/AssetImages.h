#pragma once
// The image look-up by content name that the framework makes (the font descriptors' sheets):
// the image entered in gImages under the name, loaded from the path and entered when the
// table has none (or a null one; a failed load is entered as null so a later call tries
// again). The engine's asset loader installs its own look-up; until it does, the default
// loads through the application's GetImage (through the image readers in the same way when
// there is no application object), premultiplied, one cel, no flags.
#include <string>

class Image;

using AssetImageGetter = Image* (*)(const std::string& path, const std::wstring& name);

// Null restores the default.
void SetAssetImageGetter(AssetImageGetter getter);
Image* GetAssetImage(const std::string& path, const std::wstring& name);
Image* DefaultGetAssetImage(const std::string& path, const std::wstring& name);
