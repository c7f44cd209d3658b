// Adapter queries, caps, device creation and the state-call record of the software device.
#include "tests/platform/d3d9/DeviceFixture.h"

using namespace d3d9test;
using platform::d3d9::DeviceStateSnapshot;
using platform::d3d9::StateCall;

namespace {

// Tests the IDirect3D9 object by itself; a test that needs a device creates and releases its own.
// The test controls belong to no object, so they are reset on both sides of each test to keep a
// replaced mode list or caps from reaching the next one.
struct AdapterTest : ::testing::Test {
    IDirect3D9* d3d = nullptr;
    void SetUp() override
    {
        platform::d3d9::ResetTestControls();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override
    {
        if (d3d)
            d3d->Release();
        platform::d3d9::ResetTestControls();
    }
    // Returns a fresh set that CreateDevice accepts, so a test can spoil one field and know that
    // this field caused the refusal.
    D3DPRESENT_PARAMETERS Parameters(UINT w = 32, UINT h = 24)
    {
        D3DPRESENT_PARAMETERS p = {};
        p.BackBufferWidth = w;
        p.BackBufferHeight = h;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = FakeWindow();
        p.Windowed = TRUE;
        return p;
    }
};

} // namespace

TEST_F(AdapterTest, OnlyTheSdkVersionOfTheSystemMakesAnObject)
{
    // D3D_SDK_VERSION is 32 in the public header, so 31 is a mismatch and must give null.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
}

TEST_F(AdapterTest, FormatChecksPassThirtyTwoBitFormatsOnly)
{
    // The deviceType column depends on the display format alone, the format column on both
    // formats. The third row keeps a good display format and fails just the second check; the
    // fourth fails both although its surface format is 32-bit.
    struct Case {
        D3DFORMAT display, other;
        D3DRESOURCETYPE type;
        bool deviceType, format;
    } cases[] = {
        {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DRTYPE_SURFACE, true, true},
        {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, true, true},
        {D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DRTYPE_SURFACE, true, false},
        {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DRTYPE_SURFACE, false, false},
        {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DRTYPE_SURFACE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.display) + " / " + std::to_string(c.other));
        // Compares success and not the exact code, so the kind of error is left open.
        EXPECT_EQ(SUCCEEDED(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, c.display, c.display, TRUE)), c.deviceType);
        EXPECT_EQ(SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, c.display, 0, c.type, c.other)), c.format);
    }
    // With a single adapter, index 1 is out of range even for formats that pass on adapter 0.
    EXPECT_FALSE(SUCCEEDED(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE)));
}

TEST_F(AdapterTest, DesktopModeFailsWithoutARefreshRate)
{
    D3DDISPLAYMODE mode = {};
    // The dummy display reports no refresh rate.
    EXPECT_FALSE(SUCCEEDED(d3d->GetAdapterDisplayMode(0, &mode)));
    // The same call now succeeds, which ties the failure above to the missing rate. The format is
    // not passed in, so the device has to supply it.
    platform::d3d9::SetDesktopMode(1680, 1050, 59);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1680u);
    EXPECT_EQ(mode.Height, 1050u);
    EXPECT_EQ(mode.RefreshRate, 59u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // A valid size with rate 0 fails again, so the size alone is not enough.
    platform::d3d9::SetDesktopMode(1280, 1024, 0);
    EXPECT_FALSE(SUCCEEDED(d3d->GetAdapterDisplayMode(0, &mode)));
}

TEST_F(AdapterTest, ModeListKeepsItsOrderForTheDisplayFormatOnly)
{
    // Sorted neither by width nor by rate, so a list that was reordered on the way would show up
    // in the loop below.
    const std::vector<D3DDISPLAYMODE> modes = {
        {1280, 1024, 60, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_X8R8G8B8}, {1680, 1050, 60, D3DFMT_X8R8G8B8}};
    platform::d3d9::SetDisplayModes(modes);
    ASSERT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 3u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 0u);
    for (UINT i = 0; i < 3; ++i) {
        D3DDISPLAYMODE m = {};
        ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m), D3D_OK);
        EXPECT_EQ(m.Width, modes[i].Width);
        EXPECT_EQ(m.RefreshRate, modes[i].RefreshRate);
    }
    D3DDISPLAYMODE m = {};
    // Index 3 is one past the last of the three modes.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 3, &m), D3DERR_INVALIDCALL);
    // Without a list the SDL display's modes are reported (the dummy display has one).
    platform::d3d9::ResetTestControls();
    EXPECT_GE(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
}

TEST_F(AdapterTest, CapsReportTheStandInsLimitsAndCanBeReplaced)
{
    D3DCAPS9 caps = {};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureBlendStages, 2u);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
    EXPECT_EQ(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(caps.MaxTextureHeight, 4096u);
    // Version numbers compare as plain integers, so a value below 2.0 covers the 1.x versions as
    // well as none.
    EXPECT_LT(caps.PixelShaderVersion, D3DPS_VERSION(2, 0)); // shaders stay off
    EXPECT_LT(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));

    // Width and height differ so that swapping them would be noticed.
    platform::d3d9::SetPow2TextureCaps(256, 128);
    // The struct is a copy filled by the call, so it has to be fetched again to show the change.
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
    EXPECT_EQ(caps.MaxTextureWidth, 256u);
    EXPECT_EQ(caps.MaxTextureHeight, 128u);
}

TEST_F(AdapterTest, CreateDeviceChecksFlagsAndParameters)
{
    IDirect3DDevice9* device = nullptr;
    // The flags combine D3DCREATE_MULTITHREADED (0x04) with hardware (0x40) or software (0x20)
    // vertex processing. 0x64 asks for both kinds at once, and exactly one is allowed. The later
    // rows keep the valid 0x44 and spoil one parameter each.
    struct Case {
        const char* name;
        DWORD flags;
        std::function<void(D3DPRESENT_PARAMETERS&)> change;
        bool ok;
    } cases[] = {
        {"hardware vertex processing, multithreaded", 0x44, [](auto&) {}, true},
        {"software vertex processing, multithreaded", 0x24, [](auto&) {}, true},
        {"both processing kinds", 0x64, [](auto&) {}, false},
        {"a depth buffer", 0x44, [](auto& p) { p.EnableAutoDepthStencil = TRUE; }, false},
        {"no window", 0x44, [](auto& p) { p.hDeviceWindow = nullptr; }, false},
        {"a 16-bit back buffer", 0x44, [](auto& p) { p.BackBufferFormat = D3DFMT_R5G6B5; }, false},
        {"an empty back buffer with an unknown window", 0x44, [](auto& p) { p.BackBufferWidth = 0; }, false},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS p = Parameters();
        c.change(p);
        // The focus window follows the changed parameter. Passing FakeWindow() here would still
        // offer a window in the "no window" case.
        const HWND focus = p.hDeviceWindow;
        const HRESULT hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, focus, c.flags, &p, &device);
        EXPECT_EQ(SUCCEEDED(hr), c.ok) << c.name;
        // Checks the pointer and not c.ok, so a device that was created against expectation is
        // also released.
        if (device) {
            DeviceStateSnapshot state;
            ASSERT_TRUE(platform::d3d9::GetDeviceState(device, &state));
            EXPECT_EQ(state.behaviorFlags, c.flags);
            EXPECT_EQ(device->Release(), 0u);
            // The variable is shared by all cases; a leftover pointer would be released a second
            // time if a refused call did not touch it.
            device = nullptr;
        }
    }
    // Without hardware transform the 0x44 device is refused and 0x24 must be asked for.
    D3DCAPS9 caps = platform::d3d9::DefaultCaps();
    // Clears the whole field, which takes D3DDEVCAPS_HWTRANSFORMANDLIGHT with it. The caps must be
    // replaced before CreateDevice is called.
    caps.DevCaps = 0;
    platform::d3d9::SetCaps(caps);
    D3DPRESENT_PARAMETERS p = Parameters();
    EXPECT_FALSE(SUCCEEDED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), 0x44, &p, &device)));
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), 0x24, &p, &device), D3D_OK);
    ASSERT_NE(device, nullptr);
    device->Release();
}

TEST_F(AdapterTest, BackBufferIsAnX8R8G8B8RenderTargetOfTheRequestedSize)
{
    D3DPRESENT_PARAMETERS p = Parameters(800, 600);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), 0x44, &p, &device), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(desc.Height, 600u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    DeviceStateSnapshot state;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(device, &state));
    // Without a SetRenderTarget call, the back buffer is already bound as the target and the
    // viewport has its width.
    EXPECT_EQ(state.renderTarget, back);
    EXPECT_EQ(state.viewport.Width, 800u);
    // The back buffer outlives the device while someone holds it.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(back->GetDesc(&desc), D3D_OK);
    // Zero shows that the device gave up its reference when it went, and that the snapshot, still
    // in scope, holds none.
    EXPECT_EQ(back->Release(), 0u);
}

using StateCallTest = DeviceFixture;

// SetUp creates the device without calling Begin2D, so the first snapshot shows the untouched
// defaults and a count of zero. The test then makes seven state calls and checks them against the
// counters and the log, which has to be switched on first.
TEST_F(StateCallTest, DefaultStagesAreDirect3DsAndEveryStateCallIsCounted)
{
    DeviceStateSnapshot state;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(device_, &state));
    EXPECT_EQ(state.stages[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(state.stages[0][D3DTSS_COLORARG1], D3DTA_TEXTURE);
    EXPECT_EQ(state.stages[0][D3DTSS_COLORARG2], D3DTA_CURRENT);
    EXPECT_EQ(state.stages[0][D3DTSS_ALPHAARG1], D3DTA_TEXTURE);
    EXPECT_EQ(state.stages[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(state.calls.StateCalls(), 0u);

    ASSERT_TRUE(platform::d3d9::SetStateCallLog(device_, true));
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device_->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    D3DMATRIX m = {};
    device_->SetTransform(D3DTS_VIEW, &m);
    device_->SetTexture(0, nullptr);
    // 77 is no cull mode. The call is refused but still counted and logged: three render states,
    // one sampler state, one stage state, one transform and one texture make seven.
    EXPECT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 77), D3DERR_INVALIDCALL);
    ASSERT_TRUE(platform::d3d9::GetDeviceState(device_, &state));
    EXPECT_EQ(state.calls.renderState, 3u);
    EXPECT_EQ(state.calls.StateCalls(), 7u);
    EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CW)); // the bad value changed nothing
    const std::vector<StateCall> log = platform::d3d9::TakeStateCallLog(device_);
    // Fatal on purpose, since the entries below are read by position.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].kind, StateCall::RenderState);
    EXPECT_EQ(log[0].type, DWORD(D3DRS_ALPHABLENDENABLE));
    // Entries keep call order: 0 and 1 are render states, 2 the sampler state, 3 the stage state
    // and 4 the transform. For a sampler the index is its number; for a transform it is the matrix
    // being set.
    EXPECT_EQ(log[2].kind, StateCall::SamplerState);
    EXPECT_EQ(log[2].index, 1u);
    EXPECT_EQ(log[4].kind, StateCall::Transform);
    EXPECT_EQ(log[4].index, DWORD(D3DTS_VIEW));
    ASSERT_TRUE(platform::d3d9::ResetStateCallCounts(device_));
    ASSERT_TRUE(platform::d3d9::GetDeviceState(device_, &state));
    EXPECT_EQ(state.calls.StateCalls(), 0u);
}

// Follows the references through creation, binding and unbinding. Both creation calls get the same
// tokens, so the test relies on the device not telling pixel code from vertex code.
TEST_F(StateCallTest, ShadersAreAcceptedAndBoundButNeverRun)
{
    const DWORD tokens[4] = {0xFFFF0200, 0, 0, 0x0000FFFF};
    IDirect3DPixelShader9* ps = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    // Starts as a non-null dummy that must not be dereferenced, so the null check below proves
    // that the failed call cleared it.
    IDirect3DPixelShader9* refused = reinterpret_cast<IDirect3DPixelShader9*>(1);
    EXPECT_EQ(device_->CreatePixelShader(nullptr, &refused), D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(device_->CreatePixelShader(tokens, &ps), D3D_OK);
    ASSERT_EQ(device_->CreateVertexShader(tokens, &vs), D3D_OK);
    EXPECT_EQ(device_->SetPixelShader(ps), D3D_OK);
    EXPECT_EQ(device_->SetVertexShader(vs), D3D_OK);
    DeviceStateSnapshot state;
    ASSERT_TRUE(platform::d3d9::GetDeviceState(device_, &state));
    EXPECT_EQ(state.pixelShader, ps);
    EXPECT_EQ(state.vertexShader, vs);
    // Drops the reference from creation. From here on the pointer is valid only while the shader
    // stays bound.
    EXPECT_EQ(ps->Release(), 1u); // the device holds the bound one
    EXPECT_EQ(vs->Release(), 1u);
    // Unbinding gives up the device's reference, the last one for each shader.
    EXPECT_EQ(device_->SetPixelShader(nullptr), D3D_OK);
    EXPECT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
}
