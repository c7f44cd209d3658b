#include "engine/content/AssetImages.h"

#include "engine/content/ContentTables.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/ImageFiles.h"

#include <atomic>
#include <memory>

namespace {

std::atomic<AssetImageGetter> gGetter{nullptr};

// The application's image loading, for use without an application object.
Image* LoadThroughReaders(const std::string& path)
{
    std::unique_ptr<ImageData> data(LoadImageData(path, true));
    if (!data)
        return nullptr;
    auto* image = new Image(false);
    image->filePath = path;
    image->numCols = 1;
    image->numRows = 1;
    image->flags = 0;
    image->SetBits(data->bits, data->width, data->height, true);
    image->PurgeBits();
    return image;
}

} // namespace

void SetAssetImageGetter(AssetImageGetter getter) { gGetter = getter; }

Image* GetAssetImage(const std::string& path, const std::wstring& name)
{
    AssetImageGetter getter = gGetter.load();
    return getter ? getter(path, name) : DefaultGetAssetImage(path, name);
}

Image* DefaultGetAssetImage(const std::string& path, const std::wstring& name)
{
    Image* image = nullptr;
    if (gImages.TryGet(name, &image) && image)
        return image;
    image = gZarnApp ? gZarnApp->GetImage(path, true, 1, 1, 0) : LoadThroughReaders(path);
    if (image)
        image->wideName = name;
    gImages.Set(name, image);
    return image;
}
