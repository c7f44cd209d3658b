#pragma once
// D3DX stand-in, test hooks of the shader compiler: a replaceable compiler behind
// D3DXCompileShader, buffers for its results, and a constant table that declares named
// constants and records the calls it receives.
// Not provided: a real compiler (nothing here parses HLSL).
#include "platform/d3dx9/D3DX9.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::d3dx9 {

// Receives the source text, entry point and profile; fills the three results as
// D3DXCompileShader must (each out pointer may be null).
using ShaderCompiler =
    std::function<HRESULT(const std::string& source, const std::string& functionName, const std::string& profile,
                          DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errorMessages,
                          ID3DXConstantTable** constantTable)>;

// An empty compiler puts the built-in one back.
void SetShaderCompiler(ShaderCompiler compiler);

// A buffer with a copy of size bytes (zeros for null data), one reference; null when out of memory.
ID3DXBuffer* CreateBuffer(const void* data, size_t size);

class TestConstantTable final : public ID3DXConstantTable {
public:
    struct Call {
        enum Kind { GetConstantByName, SetValue, SetDefaults } kind;
        std::string name; // of the constant asked for or set
        std::vector<uint8_t> bytes;
        IDirect3DDevice9* device;
    };

    // One reference, held by the caller.
    static TestConstantTable* Create(const std::vector<std::string>& constantNames);

    ULONG AddRef() override;
    ULONG Release() override;
    D3DXHANDLE GetConstantByName(D3DXHANDLE constant, LPCSTR name) override;
    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) override;
    HRESULT SetDefaults(IDirect3DDevice9* device) override;

    std::vector<Call> Calls() const;
    void ClearCalls();
    ULONG References() const { return refs_; }
    // What SetValue returns from now on for a known constant (D3D_OK at first).
    void SetValueResult(HRESULT result);

private:
    TestConstantTable() = default;
    ~TestConstantTable() override = default;
    const std::string* Find(D3DXHANDLE handle) const;

    std::atomic<ULONG> refs_{1};
    std::deque<std::string> names_; // stable addresses: the handles point into them
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    HRESULT setValueResult_ = D3D_OK;
};

} // namespace platform::d3dx9
