/*
 * Reads HLSL texts, keeps them by name, and turns one into a pair of shader stages that are bound
 * and unbound together. The constructor registers the effect with the current D3DInterface and
 * lets each stage compile itself. Apply binds both stages and records the effect in
 * gCurrentEffect, so applying it again binds nothing anew; DisableAll clears that record.
 */
#include "graphics/ShaderEffect.h"

#include "framework/PakFile.h"
#include "graphics/DeviceHold.h"
#include "graphics/ShaderStage.h"

ShaderEffect* gCurrentEffect = nullptr;
std::map<std::string, std::string> gPropertiesFiles;

const std::string& GetPropertiesFileText(const std::string& name)
{
    // The lookup adds an empty entry even for a missing file, and a later call then tries the file
    // again. The returned reference stays valid as other names are added, since std::map does not
    // move its entries.
    std::string& text = gPropertiesFiles[name];
    if (!text.empty())
        return text;
    PakFile* file = PakFOpen(("properties/" + name).c_str(), "r");
    if (!file)
        return text;
    char buffer[512];
    while (!PakFEof(file)) {
        if (!PakFGetS(buffer, sizeof(buffer), file))
            break;
        text += buffer;
    }
    PakFClose(file);
    return text;
}

ShaderEffect* LoadShaderEffect(const std::string& name)
{
    if (!gShadersEnabled)
        return nullptr;
    const std::string& text = GetPropertiesFileText(name + ".hlsl");
    if (text.empty())
        return nullptr;
    return new ShaderEffect(text, text);
}

ShaderEffect::ShaderEffect(const std::string& pixelText, const std::string& vertexText)
{
    DeviceHold hold;
    if (hold.d3d())
        hold.d3d()->AddShader(this);
    // The leading space keeps a name such as MyPS( from counting as the entry point. The stage
    // compiles in its own constructor.
    if (pixelText.find(" PS(") != std::string::npos)
        pixelShader = new PixelShader(pixelText);
    if (vertexText.find(" VS(") != std::string::npos)
        vertexShader = new VertexShader(vertexText);
    Create();
}

ShaderEffect::~ShaderEffect()
{
    Release();
    delete pixelShader;
    pixelShader = nullptr;
    delete vertexShader;
    vertexShader = nullptr;
    D3DInterface* d3d = CurrentD3D();
    // Nothing may keep pointing at a deleted effect: a later effect at the same address would
    // otherwise be taken as already bound.
    if (gCurrentEffect == this)
        gCurrentEffect = nullptr;
    if (d3d) {
        ScopedLock lock(d3d->deviceLock);
        if (d3d->drawStateCache.effect == this) {
            d3d->drawStateCache.effect = nullptr;
            d3d->drawStateCache.drawMode = -1;
        }
        d3d->RemoveShader(this);
    }
}

void ShaderEffect::Create()
{
    if (created)
        return;
    if (!device) {
        D3DInterface* d3d = CurrentD3D();
        device = d3d ? d3d->device : nullptr;
        if (device)
            device->AddRef();
    }
    if (pixelShader)
        pixelShader->Create();
    if (vertexShader)
        vertexShader->Create();
    // Tells that Create has run, not that the stages compiled; they keep flags of their own.
    created = 1;
}

void ShaderEffect::Release()
{
    if (!created)
        return;
    DeviceHold hold;
    created = 0;
    if (pixelShader)
        pixelShader->Release();
    if (vertexShader)
        vertexShader->Release();
    if (device) {
        device->Release();
        device = nullptr;
    }
}

void ShaderEffect::Apply()
{
    DeviceHold hold;
    if (!created)
        Create();
    if (gCurrentEffect == this)
        return;
    // A missing stage is switched off explicitly, or the previous effect's shader would stay bound
    // beside this one.
    if (pixelShader)
        pixelShader->Apply();
    else
        PixelShader::Disable();
    if (vertexShader)
        vertexShader->Apply();
    else
        VertexShader::Disable();
    gCurrentEffect = this;
}

void ShaderEffect::DisableAll()
{
    DeviceHold hold;
    if (!gCurrentEffect)
        return;
    PixelShader::Disable();
    VertexShader::Disable();
    gCurrentEffect = nullptr;
}

void ShaderEffect::UpdateProjection()
{
    // Apply returns early for the effect already bound, so a projection changed since then reaches
    // the shader through this call.
    if (gCurrentEffect && gCurrentEffect->vertexShader)
        gCurrentEffect->vertexShader->SetProjection();
}

void ShaderEffect::SetConstant(const std::string& name, const void* value)
{
    // Both stages get the value, and one that does not declare the name ignores it.
    if (pixelShader)
        pixelShader->SetConstant(name, value, 4);
    if (vertexShader)
        vertexShader->SetConstant(name, value, 4);
}

void ShaderEffect::SetFloat(const std::string& name, float value)
{
    SetConstant(name, &value);
}
