// D3DXCompileShader: the built-in refusal and the replaceable compiler of the tests.
#include "platform/d3dx9/D3DX9.h"
#include "platform/d3dx9/ShaderCompilerHook.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::d3dx9::TestConstantTable;

namespace {
const char kSource[] = "float4 PS(float2 uv : TEXCOORD0) : COLOR { return 1; }";
}

TEST(ShaderCompilerTest, TheBuiltInCompilerSaysShadersAreNotSupported)
{
    // The out pointers for code and table start non-null, so finding null afterwards proves that
    // the failing call cleared them. The message pointer starts null for the opposite reason: the
    // call has to fill it.
    ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* messages = nullptr;
    ID3DXConstantTable* table = reinterpret_cast<ID3DXConstantTable*>(1);
    const HRESULT hr = D3DXCompileShader(kSource, UINT(std::strlen(kSource)), nullptr, nullptr, "PS", "ps_2_0", 0,
                                         &code, &messages, &table);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(code, nullptr);
    EXPECT_EQ(table, nullptr);
    ASSERT_NE(messages, nullptr);
    const char* text = static_cast<const char*>(messages->GetBufferPointer());
    // The size counts the closing zero, which lets strstr read the buffer as a C string.
    ASSERT_EQ(text[messages->GetBufferSize() - 1], '\0');
    EXPECT_NE(std::strstr(text, "not supported"), nullptr);
    EXPECT_EQ(messages->Release(), 0u);
    // Every out pointer is optional.
    EXPECT_TRUE(FAILED(D3DXCompileShader(kSource, 10, nullptr, nullptr, "PS", "ps_2_0", 0, nullptr, nullptr, nullptr)));
}

TEST(ShaderCompilerTest, AReplacedCompilerGetsTheRequestAndItsResultsComeBack)
{
    std::string seenSource, seenEntry, seenProfile;
    TestConstantTable* table = TestConstantTable::Create({"Clock", "ProjMatrix"});
    // The lambda holds references to locals of this test, so it must be uninstalled before they go
    // out of scope.
    platform::d3dx9::SetShaderCompiler([&](const std::string& source, const std::string& entry,
                                           const std::string& profile, DWORD, ID3DXBuffer** code, ID3DXBuffer**,
                                           ID3DXConstantTable** constants) {
        seenSource = source, seenEntry = entry, seenProfile = profile;
        const DWORD tokens[2] = {0xFFFF0200, 0x0000FFFF};
        *code = platform::d3dx9::CreateBuffer(tokens, sizeof tokens);
        // One reference goes to the caller through the out pointer and one stays with the test.
        // That is why the releases at the end return 1 and then 0.
        table->AddRef();
        *constants = table;
        return D3D_OK;
    });
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    ID3DXConstantTable* constants = nullptr;
    ASSERT_EQ(D3DXCompileShader(kSource, 20, nullptr, nullptr, "PS", "ps_2_0", 0, &code, &messages, &constants), D3D_OK);
    EXPECT_EQ(seenSource, std::string(kSource, 20)); // exactly the given length
    EXPECT_EQ(seenEntry, "PS");
    EXPECT_EQ(seenProfile, "ps_2_0");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetBufferSize(), 8u);
    EXPECT_EQ(static_cast<DWORD*>(code->GetBufferPointer())[0], 0xFFFF0200u);
    EXPECT_EQ(messages, nullptr);
    ASSERT_EQ(constants, table);

    // The table hands out handles for its constants and records what is done with them.
    const D3DXHANDLE clock = constants->GetConstantByName(nullptr, "Clock");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(constants->GetConstantByName(nullptr, "Missing"), nullptr);
    const float value = 2.5f;
    EXPECT_EQ(constants->SetDefaults(nullptr), D3D_OK);
    EXPECT_EQ(constants->SetValue(nullptr, clock, &value, 4), D3D_OK);
    // A handle has the type of a C string, so the plain name compiles here too, but the table
    // takes only handles it gave out itself.
    EXPECT_EQ(constants->SetValue(nullptr, "Clock", &value, 4), D3DERR_INVALIDCALL); // not a handle of the table
    table->SetValueResult(E_FAIL);
    EXPECT_EQ(constants->SetValue(nullptr, clock, &value, 4), E_FAIL);
    const auto calls = table->Calls();
    // The two lookups, including the one that found nothing, fill entries 0 and 1, so SetDefaults
    // is entry 2 and the successful SetValue entry 3. Six calls were made and five are recorded:
    // one of the two failed SetValue calls leaves no entry.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].kind, TestConstantTable::Call::SetDefaults);
    EXPECT_EQ(calls[3].kind, TestConstantTable::Call::SetValue);
    EXPECT_EQ(calls[3].name, "Clock");
    ASSERT_EQ(calls[3].bytes.size(), 4u);
    float stored = 0;
    std::memcpy(&stored, calls[3].bytes.data(), 4);
    EXPECT_EQ(stored, 2.5f);

    code->Release();
    EXPECT_EQ(constants->Release(), 1u);
    EXPECT_EQ(table->Release(), 0u);

    // Null brings back the built-in refusal, so later tests in the same process don't call into
    // the dead lambda.
    platform::d3dx9::SetShaderCompiler(nullptr);
    EXPECT_TRUE(FAILED(D3DXCompileShader(kSource, 10, nullptr, nullptr, "PS", "ps_2_0", 0, nullptr, nullptr, nullptr)));
}
