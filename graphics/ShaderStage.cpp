/*
 * Compiles one HLSL entry point for the current device and keeps the shader, its constant table
 * and the constant values set so far. Create in the derived classes calls Compile and makes the
 * device object; Apply creates on demand, binds the shader and then replays the kept values.
 * Release drops the device objects but not the source text, so a later Apply can compile again.
 */
#include "graphics/ShaderStage.h"

#include "graphics/DeviceHold.h"
#include "graphics/Image.h"
#include "platform/win32/MessageBox.h"

#include <cstring>

namespace {

IDirect3DDevice9* CurrentDevice()
{
    D3DInterface* d3d = CurrentD3D();
    return d3d ? d3d->device : nullptr;
}

} // namespace

ShaderStage::ShaderStage(const std::string& text) : source(text) {}

ShaderStage::~ShaderStage()
{
    ShaderStage::Release();
}

ID3DXBuffer* ShaderStage::Compile(const char* entryPoint, const char* profile)
{
    // A failed text is not compiled again until Release clears the flag, so the message box does
    // not return with every Apply.
    if (compileFailed)
        return nullptr;
    IDirect3DDevice9* current = CurrentDevice();
    // Having no device is not a compile failure: the flag stays clear and a later call tries
    // again.
    if (!current)
        return nullptr;
    device = current;
    device->AddRef();
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    ID3DXConstantTable* table = nullptr;
    D3DXCompileShader(source.c_str(), (UINT)source.size(), nullptr, nullptr, entryPoint, profile, 0, &code, &messages,
                      &table);
    // Any message counts as failure, warnings included, even when code was produced.
    if (messages || !code) {
        if (messages) {
            const char* text = static_cast<const char*>(messages->GetBufferPointer());
            const std::string shown(text ? text : "", text ? strnlen(text, messages->GetBufferSize()) : 0);
            MessageBoxA(nullptr, shown.c_str(), nullptr, MB_OK);
            messages->Release();
        }
        if (code)
            code->Release();
        if (table)
            table->Release();
        device->Release();
        device = nullptr;
        compileFailed = 1;
        return nullptr;
    }
    constantTable = table;
    // The caller owns the buffer and releases it; device and constantTable stay with the stage
    // until Release.
    return code;
}

void ShaderStage::Release()
{
    DeviceHold hold;
    // Cleared before the created test, since a stage that failed to compile was never created.
    compileFailed = 0;
    if (!created)
        return;
    created = 0;
    // The keys are handles from the table released next, so the values go too and must be set
    // again after a new Create.
    constants.clear();
    if (constantTable) {
        constantTable->Release();
        constantTable = nullptr;
    }
    if (device) {
        device->Release();
        device = nullptr;
    }
}

void ShaderStage::Apply()
{
    if (!constantTable)
        return;
    // The defaults come first because they overwrite earlier values; the kept ones then win.
    D3DInterface::CheckDXError("SetDefaults", constantTable->SetDefaults(device));
    for (const auto& entry : constants)
        D3DInterface::CheckDXError("SetValue", constantTable->SetValue(device, entry.first, entry.second.data(),
                                                                       (UINT)entry.second.size()));
}

void ShaderStage::SetConstant(const std::string& name, const void* data, uint32_t size)
{
    if (!constantTable)
        return;
    D3DXHANDLE handle = constantTable->GetConstantByName(nullptr, name.c_str());
    if (!handle)
        return;
    if (FAILED(constantTable->SetValue(device, handle, data, size)))
        return;
    // Only values that SetValue accepted are kept, one per handle, the latest replacing the
    // earlier.
    std::vector<uint8_t>& kept = constants[handle];
    kept.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

PixelShader::PixelShader(const std::string& text) : ShaderStage(text)
{
    PixelShader::Create();
}

PixelShader::~PixelShader()
{
    PixelShader::Release();
}

void PixelShader::Create()
{
    if (created)
        return;
    DeviceHold hold;
    ID3DXBuffer* code = Compile("PS", "ps_2_0");
    if (!code)
        return;
    D3DInterface::CheckDXError("CreatePixelShader",
                               device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader));
    code->Release();
    created = 1;
}

void PixelShader::Release()
{
    ShaderStage::Release();
    // Tested by pointer, as the base call has already cleared created.
    if (shader) {
        shader->Release();
        shader = nullptr;
    }
}

void PixelShader::Apply()
{
    DeviceHold hold;
    if (!created)
        Create();
    // Without a device of its own the stage was not created; its null shader then unbinds whatever
    // the current device had bound.
    IDirect3DDevice9* target = device ? device : CurrentDevice();
    if (target)
        D3DInterface::CheckDXError("SetPixelShader", target->SetPixelShader(shader));
    ShaderStage::Apply();
}

void PixelShader::Disable()
{
    DeviceHold hold;
    if (IDirect3DDevice9* target = CurrentDevice())
        D3DInterface::CheckDXError("Disable Pixel Shader", target->SetPixelShader(nullptr));
}

VertexShader::VertexShader(const std::string& text) : ShaderStage(text)
{
    VertexShader::Create();
}

VertexShader::~VertexShader()
{
    VertexShader::Release();
}

void VertexShader::Create()
{
    if (created)
        return;
    DeviceHold hold;
    ID3DXBuffer* code = Compile("VS", "vs_2_0");
    if (!code)
        return;
    D3DInterface::CheckDXError("CreateVertexShader",
                               device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader));
    code->Release();
    created = 1;
}

void VertexShader::Release()
{
    ShaderStage::Release();
    if (shader) {
        shader->Release();
        shader = nullptr;
    }
}

void VertexShader::Apply()
{
    DeviceHold hold;
    if (!created)
        Create();
    IDirect3DDevice9* target = device ? device : CurrentDevice();
    if (target)
        D3DInterface::CheckDXError("SetVertexShader", target->SetVertexShader(shader));
    // Must come before ShaderStage::Apply: SetConstant keeps the matrix, and the replay sends it
    // again after SetDefaults has overwritten it.
    SetProjection();
    ShaderStage::Apply();
}

void VertexShader::SetProjection()
{
    // The 64 bytes are sixteen 4-byte floats. A shader that does not declare this name is left
    // alone.
    SetConstant("ProjMatrix", &gProjectionMatrix, 64);
}

void VertexShader::Disable()
{
    DeviceHold hold;
    if (IDirect3DDevice9* target = CurrentDevice())
        D3DInterface::CheckDXError("Disable Vertex Shader", target->SetVertexShader(nullptr));
}
