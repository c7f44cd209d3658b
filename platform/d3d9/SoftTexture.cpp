// Direct3D 9 stand-in, textures: creation, level access and reference counting.
// Not provided: levels other than 0.
#include "platform/d3d9/SoftTexture.h"

#include <new>

namespace platform::d3d9 {

HRESULT SoftTexture::Create(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            SoftTexture** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The non-throwing new turns a failed allocation into a null pointer, which can be reported as
    // an HRESULT.
    SoftTexture* t = new (std::nothrow) SoftTexture();
    if (!t)
        return E_OUTOFMEMORY;
    const bool lockable = pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
    // The surface is given the texture's address and is stored straight into level0_, so once
    // Create has succeeded the other methods use level0_ without a null check.
    const HRESULT hr = SoftSurface::Create(width, height, format, pool, usage, lockable, t, &t->level0_);
    if (FAILED(hr)) {
        // The destructor skips a null level0_, so a texture whose surface was never made can be
        // deleted here.
        delete t;
        return hr;
    }
    *texture = t;
    return D3D_OK;
}

SoftTexture::~SoftTexture()
{
    if (level0_)
        level0_->DestroyLevel();
}

ULONG SoftTexture::AddRef()
{
    return ++refs_;
}

ULONG SoftTexture::Release()
{
    // The new count is kept in a local because refs_ no longer exists after delete this.
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SoftTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return level0_->GetDesc(desc);
}

HRESULT SoftTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level != 0)
        return D3DERR_INVALIDCALL;
    // Surface and texture share one count, so the caller's reference to the surface is taken on
    // the texture and keeps both alive.
    AddRef();
    *surface = level0_;
    return D3D_OK;
}

HRESULT SoftTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return level0_->LockRect(locked, rect, flags);
}

HRESULT SoftTexture::UnlockRect(UINT level)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return level0_->UnlockRect();
}

SoftTexture* AsSoft(IDirect3DTexture9* texture)
{
    return texture ? dynamic_cast<SoftTexture*>(texture) : nullptr;
}

} // namespace platform::d3d9
