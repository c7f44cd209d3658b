/*
 * Sends image look-ups through a replaceable getter, or else through a default that searches
 * gImages and loads the picture on a miss.
 */
#include "engine/content/AssetImages.h"

#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Image.h"

#include <atomic>

namespace {

std::atomic<AssetImageGetter> gGetter{nullptr};

} // namespace

void SetAssetImageGetter(AssetImageGetter getter) { gGetter = getter; }

Image* GetAssetImage(const std::string& path, const std::wstring& name)
{
    // Read once, so that the test and the call use the same getter even if another thread replaces
    // it in between.
    AssetImageGetter getter = gGetter.load();
    return getter ? getter(path, name) : DefaultGetAssetImage(path, name);
}

Image* DefaultGetAssetImage(const std::string& path, const std::wstring& name)
{
    Image* image = nullptr;
    if (gImages.TryGet(name, &image) && image)
        return image;
    image = gZarnApp ? gZarnApp->GetImage(path, true, 1, 1, 0) : Image::LoadFromFile(path, true, 1, 1, 0);
    if (image)
        image->wideName = name;
    gImages.Set(name, image);
    return image;
}
