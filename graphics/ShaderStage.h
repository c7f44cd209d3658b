#pragma once
// One compiled stage of a shader effect, with the constant values set on it, which are sent
// again at every bind.
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DX9.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ShaderStage {
public:
    ID3DXConstantTable* constantTable = nullptr; // one reference, from the compiler
    uint8_t created = 0;
    std::string source;
    IDirect3DDevice9* device = nullptr; // one reference while created
    std::map<D3DXHANDLE, std::vector<uint8_t>> constants;
    // A failed compile is not tried again (nor its messages shown again) until the stage is
    // released with its device.
    uint8_t compileFailed = 0;

    explicit ShaderStage(const std::string& text);
    virtual ~ShaderStage();
    ShaderStage(const ShaderStage&) = delete;
    ShaderStage& operator=(const ShaderStage&) = delete;

    virtual void Create() = 0;
    virtual void Release();
    virtual void Apply();

    void SetConstant(const std::string& name, const void* data, uint32_t size);

protected:
    // Compiles source for the entry point and profile; the compiled code on success.
    ID3DXBuffer* Compile(const char* entryPoint, const char* profile);
};

class PixelShader : public ShaderStage {
public:
    IDirect3DPixelShader9* shader = nullptr;

    explicit PixelShader(const std::string& text);
    ~PixelShader() override;
    void Create() override;
    void Release() override;
    void Apply() override;
    static void Disable();
};

class VertexShader : public ShaderStage {
public:
    IDirect3DVertexShader9* shader = nullptr;

    explicit VertexShader(const std::string& text);
    ~VertexShader() override;
    void Create() override;
    void Release() override;
    void Apply() override;
    void SetProjection();
    static void Disable();
};
