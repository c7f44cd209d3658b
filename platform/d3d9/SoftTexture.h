#pragma once
// Direct3D 9 stand-in, textures: one level (level 0), a surface shared with the texture's
// reference count, locks through that surface. MANAGED and SYSTEMMEM textures are lockable;
// DEFAULT textures are not (RENDERTARGET usage makes level 0 a render target).
// Not provided: mipmap chains, dynamic usage, cube and volume textures, dirty regions.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/SoftSurface.h"

#include <atomic>

namespace platform::d3d9 {

class SoftTexture final : public IDirect3DTexture9 {
public:
    static HRESULT Create(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          SoftTexture** texture);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    SoftSurface& Level0() { return *level0_; }
    const SoftSurface& Level0() const { return *level0_; }
    D3DPOOL Pool() const { return level0_->Pool(); }

private:
    SoftTexture() = default;
    ~SoftTexture() override;

    std::atomic<ULONG> refs_{1};
    SoftSurface* level0_ = nullptr;
};

SoftTexture* AsSoft(IDirect3DTexture9* texture);

} // namespace platform::d3d9
