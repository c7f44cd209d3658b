#pragma once
// A pixel and a vertex shader compiled at run time from one HLSL text under "properties/".
// Effects exist only while the device runs shader model 2.0 (gShadersEnabled).
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <map>
#include <string>

class PixelShader;
class VertexShader;

class ShaderEffect {
public:
    IDirect3DDevice9* device = nullptr; // one reference while created
    PixelShader* pixelShader = nullptr;   // owned; null without a " PS(" entry
    VertexShader* vertexShader = nullptr; // owned; null without a " VS(" entry
    uint8_t created = 0;

    ShaderEffect(const std::string& pixelText, const std::string& vertexText);
    ~ShaderEffect();
    ShaderEffect(const ShaderEffect&) = delete;
    ShaderEffect& operator=(const ShaderEffect&) = delete;

    void Create();
    void Release();
    void Apply();
    static void DisableAll();
    // Hands the current projection to the bound effect's vertex stage.
    static void UpdateProjection();
    void SetConstant(const std::string& name, const void* value); // 4 bytes
    void SetFloat(const std::string& name, float value);
};

// The effect bound to the device, null when no shader is bound.
extern ShaderEffect* gCurrentEffect;

// File name (relative to "properties/") -> whole text; an empty text counts as not read.
extern std::map<std::string, std::string> gPropertiesFiles;
const std::string& GetPropertiesFileText(const std::string& name);

// A new effect from name + ".hlsl"; null when shaders are off or the file is missing.
ShaderEffect* LoadShaderEffect(const std::string& name);
