/*
 * Turns DirectX result codes into readable text and records failed calls in a settings value. A
 * caller wraps a device call in CheckDXError, which lets successes through at the cost of one
 * comparison. For a failure it gets the text from DXErrorToString, which searches a constant table
 * and falls back to hexadecimal, then stores that text behind the caller's context. The drawing
 * code mostly ignores the answer and carries on, while RecoverBits uses it to stop before reading
 * from a failed lock.
 */
#include "graphics/DXError.h"

#include "framework/ZarnAppBase.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DX9.h"
#include "platform/dsound/DSound.h"

#include <cstdio>

namespace {

// Pairs a code with a string literal, so the table owns no memory and needs no clean-up.
struct DXErrorText {
    HRESULT result;
    const char* text;
};

// Direct3D, D3DX and common COM results carry the Direct3D descriptions; DirectSound results
// carry their names, and so do the COM codes DirectSound shares with other components. The
// codes the stand-in headers do not define are given as numbers, their names beside them.
const DXErrorText kDXErrorTexts[] = {
    {S_OK, "No error occurred."},
    {HRESULT(0x80004002), "DSERR_NOINTERFACE"}, // E_NOINTERFACE
    {DSERR_GENERIC, "DSERR_GENERIC"},
    {DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION"},
    {E_OUTOFMEMORY, "Direct3D could not allocate sufficient memory to complete the call."},
    {E_INVALIDARG, "An invalid parameter was passed to the returning function "},
    {D3DERR_OUTOFVIDEOMEMORY, "Direct3D does not have enough display memory to perform the operation."},
    {D3DERR_WRONGTEXTUREFORMAT, "The pixel format of the texture surface is not valid."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION,
     "The device does not support a specified texture-blending operation for color values."},
    {D3DERR_UNSUPPORTEDCOLORARG, "The device does not support a specified texture-blending argument for color values."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION,
     "The device does not support a specified texture-blending operation for the alpha channel."},
    {D3DERR_UNSUPPORTEDALPHAARG,
     "The device does not support a specified texture-blending argument for the alpha channel."},
    {D3DERR_TOOMANYOPERATIONS,
     "The application is requesting more texture-filtering operations than the device supports."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "The current texture filters cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "The device does not support the specified texture factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "The currently set render states cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "The device does not support the specified texture filter."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE,
     "The current textures cannot be used simultaneously. This generally occurs when a multitexture device "
     "requires that all palletized textures simultaneously enabled also share the same palette."},
    {D3DERR_DRIVERINTERNALERROR, "Internal driver error."},
    {D3DERR_NOTFOUND, "The requested item was not found."},
    {D3DERR_MOREDATA, "There is more data available than the specified buffer size can hold."},
    {D3DERR_DEVICELOST, "The device is lost and cannot be restored at the current time, so rendering is not possible."},
    {D3DERR_DEVICENOTRESET, "The device cannot be reset."},
    {D3DERR_NOTAVAILABLE, "This device does not support the queried technique."},
    {D3DERR_INVALIDDEVICE, "The requested device type is not valid."},
    {D3DERR_INVALIDCALL, "The method call is invalid. For example, a method's parameter may have an invalid value."},
    {D3DXERR_INVALIDDATA, "The data is invalid."},
    {DSERR_ALLOCATED, "DSERR_ALLOCATED"},
    {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL"},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},
    {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED"},
    {DSERR_BADFORMAT, "DSERR_BADFORMAT"},
    {DSERR_NODRIVER, "DSERR_NODRIVER"},
    {HRESULT(0x88780082), "DSERR_ALREADYINITIALIZED"}, // DSERR_ALREADYINITIALIZED
    {HRESULT(0x88780096), "DSERR_BUFFERLOST"}, // DSERR_BUFFERLOST
    {HRESULT(0x887800A0), "DSERR_OTHERAPPHASPRIO"}, // DSERR_OTHERAPPHASPRIO
    {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED"},
};

} // namespace

// The search is linear and the first match wins. Some components share codes, so the text may name
// another one: DSERR_GENERIC has the value of E_FAIL, and any E_FAIL therefore reads
// "DSERR_GENERIC".
std::string DXErrorToString(HRESULT result)
{
    for (const DXErrorText& entry : kDXErrorTexts) {
        if (entry.result == result)
            return entry.text;
    }
    // 32 bits need at most 8 hexadecimal digits and a terminator, so 16 characters are enough. A
    // code such as 0x80070005, which is not in the table, gives "80070005".
    char text[16];
    std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(result));
    return text;
}

bool CheckDXError(const char* context, HRESULT result)
{
    // Failure codes have the top bit set and so are negative as an HRESULT. Success codes other
    // than S_OK, such as S_FALSE with the value 1, also count as success.
    if (result >= 0)
        return false;
    // Only the last failure stays; a failed write is not reported.
    std::string text = std::string(context ? context : "") + ": " + DXErrorToString(result);
    // Each failure overwrites the same value. A failed SetScissorRect with D3DERR_INVALIDCALL
    // stores "SetScissorRect: The method call is invalid." and the rest of that text; a null
    // context leaves just ": " in front.
    ZarnAppBase::RegistryWriteString("Test3D\\RuntimeError", text);
    return true;
}
