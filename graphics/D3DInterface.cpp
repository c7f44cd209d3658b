// Device set-up, capabilities, presenting and recovery.
#include "graphics/D3DInterface.h"

#include "framework/Debug.h"
#include "framework/ZarnAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ShaderEffect.h"
#include "graphics/TextureData.h"
#include "graphics/WidgetHooks.h"
#include "graphics/fonts/SysFont.h"
#include "platform/d3d9/PresentScaling.h"
#include "platform/win32/Cursors.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Window.h"

#include <vector>

// Until Init has read the device caps, these allow nothing larger than 64 x 64 and no shaders.
uint8_t gTexturePow2Only = 0;
int32_t gMaxTextureWidth = 64;
int32_t gMaxTextureHeight = 64;
int32_t gMaxTextureAspectRatio = 1;
int32_t gMinTextureWidth = 2;
int32_t gMinTextureHeight = 2;
uint8_t gShadersEnabled = 0;

namespace {

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

D3DInterface::D3DInterface(ZarnAppBase* application) : app(application)
{
    // The same starting values that Init puts back once a new device has been set up.
    drawStateCache.drawMode = -1;
    drawStateCache.hasTransform = 1;
}

// Effects are deleted while the device still exists, because they may hold resources of it; the
// device goes last.
D3DInterface::~D3DInterface()
{
    // Each effect unregisters itself while it is deleted.
    const std::set<ShaderEffect*> copy = effects;
    for (ShaderEffect* effect : copy)
        delete effect;
    effects.clear();
    ReleaseDevice();
}

// Works from the format search through sizes, display mode and caps to the device, its states and
// the three images. Each failure returns early with ready not yet set, leaving what was created so
// far to ReleaseDevice. The interface and device pointers are overwritten without a release, so a
// second call needs Cleanup or ReleaseDevice before it.
D3DInitResult D3DInterface::Init(HWND window, bool windowed, bool stretch)
{
    // Both locks are held to the end, and Redraw at the end takes deviceLock again on this thread,
    // so the lock has to be re-entrant.
    ScopedLock deviceHold(deviceLock);
    ScopedLock imageHold(imageSetLock);

    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d)
        return RESULT_DIRECTX_CREATE_FAIL;

    static const D3DFORMAT kDisplayFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    static const D3DFORMAT kSurfaceFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    bool found = false;
    const UINT adapterCount = direct3d->GetAdapterCount();
    // The first adapter with a usable pair wins. On each one the 32-bit display format is tried
    // before the 16-bit one, and 8-bit alpha surfaces before 4-bit ones. displayFormat may be left
    // from a pair that failed, but then found stays false or a later pair overwrites it.
    for (UINT a = 0; a < adapterCount && !found; ++a) {
        for (D3DFORMAT display : kDisplayFormats) {
            if (FAILED(direct3d->CheckDeviceType(a, D3DDEVTYPE_HAL, display, display, windowed)))
                continue;
            displayFormat = display;
            for (D3DFORMAT surface : kSurfaceFormats) {
                if (SUCCEEDED(direct3d->CheckDeviceFormat(a, D3DDEVTYPE_HAL, display, 0, D3DRTYPE_SURFACE, surface))) {
                    adapter = a;
                    imageFormat = surface;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    if (!found)
        return RESULT_INVALID_COLORDEPTH;

    // In a window the back buffer takes the size of the client area. In full screen the game's own
    // size is only the request, and the mode search below picks the display size.
    if (windowed) {
        RECT client{};
        GetClientRect(window, &client);
        requestedWidth = client.right - client.left;
        requestedHeight = client.bottom - client.top;
    } else {
        requestedWidth = app->width;
        requestedHeight = app->height;
    }
    // An empty client area would give a ratio with a zero term and a device of no size.
    if (requestedWidth <= 0 || requestedHeight <= 0)
        return RESULT_FAIL;
    requestedAspect.Set(requestedWidth, requestedHeight);
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    desktopAspect.Set(desktopWidth, desktopHeight);
    displayWidth = requestedWidth;
    displayHeight = requestedHeight;
    displayAspect = requestedAspect;
    isWindowed = windowed;

    D3DDISPLAYMODE desktopMode{};
    const bool modeFailed = FAILED(direct3d->GetAdapterDisplayMode(adapter, &desktopMode));
    // Only ever set here: once the loop found vertical sync broken it stays so for the run.
    if (modeFailed)
        app->vsyncBroken = true;
    displayRefresh = modeFailed ? 60 : desktopMode.RefreshRate;

    // An exact match with the desktop size ends the search. Failing that, the widest mode with the
    // desktop's aspect ratio is taken, and failing that the largest mode seen.
    if (!windowed) {
        displayWidth = displayHeight = 0;
        int32_t largestWidth = 0, largestHeight = 0;
        const UINT modeCount = direct3d->GetAdapterModeCount(adapter, displayFormat);
        for (UINT i = 0; i < modeCount; ++i) {
            D3DDISPLAYMODE mode{};
            if (FAILED(direct3d->EnumAdapterModes(adapter, displayFormat, i, &mode)))
                continue;
            // If the desktop mode could not be read, 60 is only an assumption, so modes of every
            // rate are accepted.
            if (mode.RefreshRate != displayRefresh && !modeFailed)
                continue;
            const int32_t w = (int32_t)mode.Width, h = (int32_t)mode.Height;
            if (w == desktopWidth && h == desktopHeight) {
                displayWidth = w;
                displayHeight = h;
                break;
            }
            if (Ratio(w, h) == desktopAspect && w > displayWidth) {
                displayWidth = w;
                displayHeight = h;
            }
            // The fallback is replaced only if neither side shrinks: after 1280 x 1024, a mode of
            // 1360 x 768 is passed over for its smaller height.
            if (w >= largestWidth && h >= largestHeight) {
                largestWidth = w;
                largestHeight = h;
            }
        }
        if (displayWidth == 0) {
            displayWidth = largestWidth;
            displayHeight = largestHeight;
        }
        if (displayWidth <= 0 || displayHeight <= 0)
            return RESULT_FAIL;
        displayAspect.Set(displayWidth, displayHeight);
    }

    // The clamp follows the mode search because the search has to compare with the desktop's real
    // rate: 144 would already be 100 here and match no 144 Hz mode. A reported rate of 0,
    // Direct3D's value for the adapter default, becomes 60. The result is not passed to the
    // device, whose parameters leave the rate and the presentation interval at their defaults.
    if (displayRefresh < 60) {
        displayRefresh = 60;
        app->vsyncBroken = true;
    } else if (displayRefresh > 100) {
        displayRefresh = 100;
        app->vsyncBroken = true;
    }

    direct3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps);
    // Dual-texture drawing needs stage 1, which is set up below, as well as stage 0.
    if (caps.MaxTextureBlendStages < 2)
        return RESULT_DIRECTX_CREATE_FAIL;

    // The cursor thread also presents, so the device is created for use from several threads.
    // Vertices are processed in software where the hardware has no transform and lighting.
    const DWORD behaviour = D3DCREATE_MULTITHREADED | ((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                                           ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                           : D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = (UINT)displayWidth;
    params.BackBufferHeight = (UINT)displayHeight;
    params.BackBufferFormat = displayFormat;
    params.BackBufferCount = 1;
    // Discard leaves the back buffer undefined after a present, so Present has to cover all of it
    // each time, with the frame and the bars.
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = windowed;
    if (FAILED(direct3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window, behaviour, &params, &device))) {
        device = nullptr;
        return RESULT_DIRECTX_CREATE_FAIL;
    }

    const D3DMATRIX identity = IdentityMatrix();
    device->SetTransform(D3DTS_WORLDMATRIX(0), &identity);
    device->SetTransform(D3DTS_VIEW, &identity);

    gShadersEnabled = caps.PixelShaderVersion >= D3DPS_VERSION(2, 0) && caps.VertexShaderVersion >= D3DVS_VERSION(2, 0);

    // Has to be set before DumpDisplayInfo, which compares the presentation rectangle with it.
    appRect = Rect(0, 0, app->width, app->height);
    DumpDisplayInfo(stretch);

    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Clamping keeps linear filtering at an image's edge from blending in texels of the opposite
    // edge.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTexture(0, nullptr);
    device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // Stage 1 multiplies its texture with the result of stage 0, for colour and alpha alike.
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTexture(1, nullptr);
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Mirrored quads have the reverse winding and would vanish with culling on.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);

    // A new device starts from its own defaults, so states remembered from an earlier one no
    // longer describe it.
    drawStateCache = DrawState();
    drawStateCache.drawMode = -1;
    drawStateCache.hasTransform = 1;
    errorText.clear();

    // A device that reports both flags takes other sizes under conditions, such as clamped
    // addressing, so it does not count as restricted to powers of two.
    gTexturePow2Only = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
    gMinTextureWidth = gMinTextureHeight = 2;
    gMaxTextureWidth = (int32_t)caps.MaxTextureWidth;
    gMaxTextureHeight = (int32_t)caps.MaxTextureHeight;
    gMaxTextureAspectRatio = (int32_t)caps.MaxTextureAspectRatio;
    // A reported maximum of 0 is taken as no information: minimum and maximum both become 64,
    // which leaves 64 x 64 as the one size. An aspect ratio of 0 means no limit, for which 65536
    // stands in.
    if (caps.MaxTextureWidth == 0) {
        gMaxTextureWidth = gMaxTextureHeight = gMinTextureWidth = gMinTextureHeight = 64;
        gMaxTextureAspectRatio = 1;
    } else if (caps.MaxTextureAspectRatio == 0) {
        gMaxTextureAspectRatio = 65536;
    }

    if (FAILED(direct3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, displayFormat, 0, D3DRTYPE_TEXTURE,
                                           D3DFMT_A8R8G8B8)))
        return RESULT_FAIL;

    device->SetFVF(kTexturedVertexFVF);

    IDirect3DSurface9* backBuffer = nullptr;
    if (CheckDXError("GetBackBuffer", device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
        return RESULT_FAIL;

    delete backBufferImage;
    backBufferImage = new Image(false);
    backBufferImage->AttachSurface(backBuffer);
    // Drops the reference that GetBackBuffer added; from here on the surface is reached through
    // the image.
    backBuffer->Release();
    delete compositeImage;
    compositeImage = new Image(true);
    // This image and the screen image have the game's size, not the display's; scaling happens
    // when they are presented.
    compositeImage->Create(app->width, app->height);
    delete screenImage;
    screenImage = new Image(true);
    screenImage->Create(app->width, app->height);
    backBufferImage->deviceOnly = 1;
    compositeImage->deviceOnly = 1;
    screenImage->deviceOnly = 1;

    renderTarget = screenImage;
    scissorOn = 0;
    // Set only now that all three images exist, since Redraw and Present rely on them once this is
    // on.
    ready = 1;

    // Walks a copy, so a change to the registry during a call cannot invalidate the loop.
    const std::set<Image*> live = images;
    for (Image* image : live)
        image->PurgeBits();

    Redraw();
    return RESULT_OK;
}

// Besides printing the sizes, this computes where the frame lands on the display, so it is a
// needed step of Init and not just a log. Without stretching, a full-screen frame keeps its aspect
// ratio and is centred between bars.
void D3DInterface::DumpDisplayInfo(bool stretch)
{
    auto line = [](const wchar_t* format, int32_t w, int32_t h, const Ratio& r) {
        DebugPrint(format, (unsigned long)w, (unsigned long)h, (int)r.numerator, (int)r.denominator);
    };
    line(L"Application requests %4lu x %4lu [%2d:%2d]\n", requestedWidth, requestedHeight, requestedAspect);
    if (isWindowed) {
        line(L"Window is            %4lu x %4lu [%2d:%2d]\n", displayWidth, displayHeight, displayAspect);
    } else {
        line(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", desktopWidth, desktopHeight, desktopAspect);
        line(L"Display is           %4lu x %4lu [%2d:%2d]\n", displayWidth, displayHeight, displayAspect);
    }
    line(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", requestedWidth, requestedHeight, requestedAspect);

    presentRect = Rect(0, 0, displayWidth, displayHeight);
    const int32_t an = requestedAspect.numerator, ad = requestedAspect.denominator;
    const int32_t dn = desktopAspect.numerator, dd = desktopAspect.denominator;
    // A ratio with a zero term (no desktop size) cannot be compared: the full display stays.
    if (!isWindowed && !stretch && an > 0 && ad > 0 && dn > 0 && dd > 0 && requestedWidth > 0 &&
        requestedHeight > 0) {
        // Brings the game's ratio to the desktop's denominator. For 4:3 on 16:9, t is 4 * 9 / 3 =
        // 12, below 16, so the bars go left and right: 800 x 600 on 1920 x 1080 becomes 1440 wide,
        // starting at x 240.
        const int32_t t = an * dd / ad;
        if (t < dn) {
            const int32_t w = requestedWidth * displayHeight / requestedHeight;
            presentRect = Rect((displayWidth - w) / 2, 0, w, displayHeight);
        } else {
            // The reverse test for a frame wider than the desktop. For 16:9 on 5:4, u is 5 * 9 / 4
            // = 11, below 16, so 1280 x 720 on 1280 x 1024 keeps its height and starts at y 152.
            // Equal ratios pass neither test and fill the display.
            const int32_t u = dn * ad / dd;
            if (u < an || (u == an && t > dn)) {
                const int32_t h = requestedHeight * displayWidth / requestedWidth;
                presentRect = Rect(0, (displayHeight - h) / 2, displayWidth, h);
            }
        }
    }
    // A frame of unchanged size that is merely moved sets offsetPresent alone; any change of size
    // sets both flags.
    offsetPresent = !(presentRect == appRect);
    stretched = presentRect.width != appRect.width || presentRect.height != appRect.height;
    SetWidgetMouseRects(app ? app->widgetManager : nullptr, appRect, presentRect);
}

// Makes the registered images, fonts and effects let go of the device before it is released. They
// stay registered, and the loops walk copies in case a call changes a registry.
void D3DInterface::Cleanup()
{
    ScopedLock deviceHold(deviceLock);
    ScopedLock imageHold(imageSetLock);
    ready = 0;
    // Points to an image that ReleaseDevice deletes, so it is cleared first.
    renderTarget = nullptr;
    const std::set<Image*> live = images;
    for (Image* image : live)
        image->PrepareRenderTarget();
    const std::set<SysFont*> liveFonts = fonts;
    for (SysFont* font : liveFonts)
        font->ReleaseD3DXFont();
    ShaderEffect::DisableAll();
    const std::set<ShaderEffect*> liveEffects = effects;
    for (ShaderEffect* effect : liveEffects)
        effect->Release();
    ReleaseDevice();
}

// Frees dependants before what they came from: buffers, layers and images, then the device, then
// the interface that created it. Pointers are nulled on the way, so a repeated call does not
// release anything twice.
void D3DInterface::ReleaseDevice()
{
    ScopedLock hold(deviceLock);
    EndScene();
    ReleaseVertexScratchBuffers();
    Graphics::ClearLayerPool();
    ready = 0;
    delete screenImage;
    screenImage = nullptr;
    delete compositeImage;
    compositeImage = nullptr;
    delete backBufferImage;
    backBufferImage = nullptr;
    if (device) {
        device->Release();
        device = nullptr;
    }
    if (direct3d) {
        direct3d->Release();
        direct3d = nullptr;
    }
    for (auto& entry : hardwareCursors)
        DestroyCursor(entry.second);
    hardwareCursors.clear();
    // With the hardware cursors destroyed, drawing falls back to the software cursor.
    softwareCursor = 1;
}

bool D3DInterface::Redraw()
{
    ScopedLock hold(deviceLock);
    if (!ready)
        return false;
    // The composite is what the cursor thread presents from while the screen image is being
    // drawn; it presents only while a cursor is drawn, so only then is the frame copied.
    if (DrawsCursor()) {
        Graphics g(compositeImage);
        g.SetDrawMode(DRAWMODE_OPAQUE);
        g.DrawImage(screenImage, 0, 0);
    }
    // Success codes of an HRESULT are zero or positive, failures negative.
    return Present() >= 0;
}

HRESULT D3DInterface::Present()
{
    if (!ready)
        return E_FAIL;
    Image* source = DrawsCursor() ? compositeImage : screenImage;
    // Where the window's renderer scales frames, the screen goes to it unscaled and it draws the
    // frame onto the presentation rectangle with black bars. A drawn cursor keeps to the
    // window's pixels, so frames with one are stretched here.
    if (stretched && !DrawsCursor() && platform::d3d9::PresentScalesInWindow(device)) {
        {
            Graphics g(backBufferImage);
            g.SetDrawMode(DRAWMODE_OPAQUE);
            g.DrawImage(source, 0, 0);
        }
        EndScene();
        // RECT holds edges rather than sizes: a presentation rectangle at x 240 with width 1440
        // gets right edge 1680.
        const RECT from{0, 0, appRect.width, appRect.height};
        const RECT to{presentRect.x, presentRect.y, presentRect.x + presentRect.width,
                      presentRect.y + presentRect.height};
        const HRESULT result = platform::d3d9::PresentScaled(device, from, to);
        // Only this code falls through to the stretching below; other failures, such as a lost
        // device, go back to the caller.
        if (result != D3DERR_INVALIDCALL)
            return result;
        // Not offered after all (the back buffer is smaller than the game): stretched here.
    }
    if (offsetPresent) {
        // The bars are black; the frame covers the rest, so only the bars are cleared (which
        // costs the device nothing while they stay black).
        backBufferImage->BeginDrawInto();
        const LONG left = presentRect.x, top = presentRect.y, right = left + presentRect.width,
                   bottom = top + presentRect.height;
        // For a frame from x 240 to 1680 on 1920 x 1080, the first two bars have no height and the
        // others span 0 to 240 and 1680 to 1920.
        const D3DRECT bars[4] = {{0, 0, displayWidth, top},
                                 {0, bottom, displayWidth, displayHeight},
                                 {0, top, left, bottom},
                                 {right, top, displayWidth, bottom}};
        device->Clear(4, bars, D3DCLEAR_TARGET, 0, 0, 0);
    }
    {
        Graphics g(backBufferImage);
        g.SetDrawMode(DRAWMODE_OPAQUE);
        if (stretched)
            g.DrawImageStretchedTo(source, presentRect, appRect);
        else
            g.DrawImage(source, presentRect.x, presentRect.y);
        if (softwareCursor) {
            // The cursor thread can change the position at any moment, so each coordinate is read
            // once and the same value is both recorded and drawn.
            const int32_t x = cursorX.load(), y = cursorY.load();
            drawnCursorX = x;
            drawnCursorY = y;
            g.SetDrawMode(DRAWMODE_NORMAL);
            if (cursorImage) {
                // The hot spot lands on the cursor position: at x 100 with a hot spot of 4, the
                // image starts at 96. A widget gets no such shift, and is drawn only when no image
                // is set.
                g.DrawImage(cursorImage, x - cursorHotX, y - cursorHotY);
            } else if (cursorWidget) {
                g.Translate((float)x, (float)y);
                DrawCursorWidget(cursorWidget, cursorModalFlags, &g);
            }
        }
    }
    // Direct3D 9 refuses to present inside an open scene.
    EndScene();
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

// The image stays owned by this object and is deleted with the device, so the pointer must not be
// kept across ReleaseDevice or Init. It is null while there is no device.
Image* D3DInterface::GetScreenImage()
{
    return screenImage;
}

std::string D3DInterface::ResultToString(D3DInitResult result)
{
    switch (result) {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DIRECTX_CREATE_FAIL:
        return "RESULT_DIRECTX_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    }
    // Reached only by a value outside the enumeration.
    return "RESULT_UNKNOWN";
}

// The target has no multisampling and cannot be locked. On success the caller owns the surface and
// has to release it before the device goes; without a device the output pointer is left untouched.
HRESULT D3DInterface::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                         IDirect3DSurface9** surface)
{
    if (!device)
        return D3DERR_NOTFOUND;
    return device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, surface, nullptr);
}
