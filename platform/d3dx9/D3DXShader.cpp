// D3DX stand-in, shader compilation: D3DXCompileShader over a replaceable compiler whose
// built-in form reports that shaders are not supported; result buffers; the test constant table.
// Not provided: compiling HLSL, macros, include handlers.
#include "platform/d3dx9/D3DX9.h"
#include "platform/d3dx9/ShaderCompilerHook.h"

#include <cstring>
#include <new>

namespace platform::d3dx9 {

namespace {

// Starts with one reference, which belongs to the caller of CreateBuffer, and frees itself when
// the last is released; the private destructor rules out stack objects and outside deletes.
class Buffer final : public ID3DXBuffer {
public:
    explicit Buffer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The atomic decrement yields the new count in one step, so of several threads releasing
        // together just one sees zero and deletes.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes_.size()); }

private:
    ~Buffer() override = default;
    std::atomic<ULONG> refs_{1};
    std::vector<uint8_t> bytes_;
};

std::mutex gCompilerMutex;
ShaderCompiler gCompiler;

} // namespace

ID3DXBuffer* CreateBuffer(const void* data, size_t size)
{
    std::vector<uint8_t> bytes(size);
    if (data && size)
        std::memcpy(bytes.data(), data, size);
    return new (std::nothrow) Buffer(std::move(bytes));
}

void SetShaderCompiler(ShaderCompiler compiler)
{
    std::lock_guard<std::mutex> lock(gCompilerMutex);
    gCompiler = std::move(compiler);
}

TestConstantTable* TestConstantTable::Create(const std::vector<std::string>& constantNames)
{
    // The names are filled in before the table is handed out and not changed afterwards; handles
    // point at their characters, so altering names_ later could leave callers with dangling
    // handles.
    TestConstantTable* table = new TestConstantTable();
    table->names_.assign(constantNames.begin(), constantNames.end());
    return table;
}

ULONG TestConstantTable::AddRef()
{
    return ++refs_;
}

ULONG TestConstantTable::Release()
{
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// Compares addresses, not text: a handle matches if it is the very pointer GetConstantByName
// returned, while another string with the same text finds nothing. Takes no lock, because SetValue
// calls it with the non-recursive mutex_ held.
const std::string* TestConstantTable::Find(D3DXHANDLE handle) const
{
    for (const std::string& name : names_)
        if (name.c_str() == handle)
            return &name;
    return nullptr;
}

D3DXHANDLE TestConstantTable::GetConstantByName(D3DXHANDLE constant, LPCSTR name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the checks, so failed lookups show up in Calls() too; a null name is stored
    // as an empty one.
    calls_.push_back(Call{Call::GetConstantByName, name ? name : "", {}, nullptr});
    if (constant || !name)
        return nullptr;
    for (const std::string& n : names_)
        if (n == name)
            return n.c_str();
    return nullptr;
}

HRESULT TestConstantTable::SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* name = Find(constant);
    // Refused calls leave no record. Null data with a size of zero passes and is recorded without
    // bytes.
    if (!name || (!data && bytes))
        return D3DERR_INVALIDCALL;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // An accepted call is recorded, its bytes copied, even when setValueResult_ is a failure.
    calls_.push_back(Call{Call::SetValue, *name, std::vector<uint8_t>(p, p + bytes), device});
    return setValueResult_;
}

HRESULT TestConstantTable::SetDefaults(IDirect3DDevice9* device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(Call{Call::SetDefaults, "", {}, device});
    return D3D_OK;
}

std::vector<TestConstantTable::Call> TestConstantTable::Calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void TestConstantTable::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void TestConstantTable::SetValueResult(HRESULT result)
{
    std::lock_guard<std::mutex> lock(mutex_);
    setValueResult_ = result;
}

} // namespace platform::d3dx9

HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* /*defines*/, LPD3DXINCLUDE /*include*/,
                          LPCSTR functionName, LPCSTR profile, DWORD flags, LPD3DXBUFFER* shader,
                          LPD3DXBUFFER* errorMessages, LPD3DXCONSTANTTABLE* constantTable)
{
    using namespace platform::d3dx9;
    // Cleared before the argument check, so an early return leaves null rather than stale
    // pointers.
    if (shader)
        *shader = nullptr;
    if (errorMessages)
        *errorMessages = nullptr;
    if (constantTable)
        *constantTable = nullptr;
    if (!source || !functionName || !profile)
        return D3DERR_INVALIDCALL;

    // Copied under the lock but called outside it, so a compiler may itself call SetShaderCompiler
    // without deadlock, and a replacement made meanwhile does not destroy the one running.
    ShaderCompiler compiler;
    {
        std::lock_guard<std::mutex> lock(gCompilerMutex);
        compiler = gCompiler;
    }
    if (compiler)
        return compiler(std::string(source, sourceLength), functionName, profile, flags, shader, errorMessages,
                        constantTable);

    if (errorMessages) {
        // sizeof counts the terminating zero, so the buffer holds 43 bytes and reads as a C
        // string.
        static const char kText[] = "Shaders are not supported by this device.\n";
        *errorMessages = CreateBuffer(kText, sizeof kText);
    }
    return E_FAIL;
}
