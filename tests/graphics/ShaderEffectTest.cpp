// Shader effects on a stand-in compiler: the cached texts, which stages an effect has,
// binding only on change, the kept constants, release with the device, and a failed compile.
#include "tests/graphics/RenderFixture.h"

#include "graphics/ShaderEffect.h"
#include "graphics/ShaderStage.h"
#include "platform/d3dx9/ShaderCompilerHook.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <cstring>

using namespace rendertest;
using platform::d3dx9::TestConstantTable;

namespace {

const char* const kBoth = "float Clock;\nfloat4 PS(float2 uv : TEXCOORD0) : COLOR { return Clock; }\n"
                          "float4x4 ProjMatrix;\nfloat4 VS(float4 p : POSITION) : POSITION { return p; }\n";

// Runs the effect code against a compiler and constant tables that record what they are asked. The
// compiler and message hooks capture this fixture, so TearDown has to remove them before it is
// destroyed.
class ShaderEffectTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The cache of shader texts is global, so a text left by another test would be used in
        // place of the file.
        gPropertiesFiles.clear();
        ASSERT_EQ(InitWindowed(800, 600), RESULT_OK);
        // The device offers no shaders; the effect code is run as a device with them would.
        gShadersEnabled = 1;
        platform::d3dx9::SetShaderCompiler([this](const std::string& source, const std::string& entry,
                                                  const std::string& profile, DWORD, ID3DXBuffer** code,
                                                  ID3DXBuffer** messages, ID3DXConstantTable** table) -> HRESULT {
            compiles.push_back(entry + " " + profile + " " + std::to_string(source.size()));
            // A non-empty failWith makes compiles fail with that text as the compiler's message.
            // The extra byte is the terminating zero, since the message is read as a C string.
            if (!failWith.empty()) {
                if (messages)
                    *messages = platform::d3dx9::CreateBuffer(failWith.c_str(), failWith.size() + 1);
                return E_FAIL;
            }
            const DWORD token = 0xFFFF0200;
            if (code)
                *code = platform::d3dx9::CreateBuffer(&token, sizeof token);
            // The fixture takes a second reference, so a test can still read a table's calls after
            // the effect has let go of it. The first reference goes to the caller, or is dropped
            // if no table was asked for.
            TestConstantTable* t = TestConstantTable::Create({"Clock", "ProjMatrix"});
            t->AddRef();
            tables.push_back(t);
            if (table)
                *table = t;
            else
                t->Release();
            return D3D_OK;
        });
        // Collects the text in place of a modal box, which would hold up the test run.
        platform::SetMessageBoxHook([this](const std::string&, const std::string& text, UINT) {
            boxes.push_back(text);
            return 0;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxHook(nullptr);
        delete d3d; // deletes the effects while the compiler and tables are still here
        d3d = nullptr;
        app->d3dInterface = nullptr;
        // The effects have dropped their references by now, so these are the fixture's own from
        // the compile callback.
        for (TestConstantTable* t : tables)
            t->Release();
        platform::d3dx9::SetShaderCompiler(nullptr);
        // The switch is global and would otherwise stay on for later tests, whose device offers no
        // shaders.
        gShadersEnabled = 0;
        gPropertiesFiles.clear();
        RenderTest::TearDown();
    }
    platform::d3d9::DeviceStateSnapshot Snapshot()
    {
        platform::d3d9::DeviceStateSnapshot s;
        platform::d3d9::GetDeviceState(d3d->device, &s);
        return s;
    }
    // The calls of one kind a table received, as "name:bytes".
    static std::vector<std::string> Calls(TestConstantTable* table, TestConstantTable::Call::Kind kind)
    {
        std::vector<std::string> out;
        for (const auto& call : table->Calls())
            if (call.kind == kind)
                out.push_back(kind == TestConstantTable::Call::SetDefaults ? "defaults"
                                                                           : call.name + ":" + std::to_string(call.bytes.size()));
        return out;
    }

    std::vector<std::string> compiles;
    std::vector<TestConstantTable*> tables;
    std::vector<std::string> boxes;
    std::string failWith;
};

} // namespace

TEST_F(ShaderEffectTest, TextIsReadOnceAndEveryLoadMakesANewEffect)
{
    ASSERT_TRUE(ovltest::WriteFile("properties/glow.hlsl", kBoth));
    ShaderEffect* first = LoadShaderEffect("glow");
    ASSERT_NE(first, nullptr);
    // The file on disk changes but the cached text must be used. The second effect still has both
    // stages, which the word "changed" could not give it.
    ASSERT_TRUE(ovltest::WriteFile("properties/glow.hlsl", "changed"));
    ShaderEffect* second = LoadShaderEffect("glow");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(gPropertiesFiles["glow.hlsl"], kBoth);
    EXPECT_NE(second->pixelShader, nullptr);
    EXPECT_NE(second->vertexShader, nullptr);
    EXPECT_EQ(d3d->effects.size(), 2u);
    // Compiled at once: both stages of both effects.
    EXPECT_EQ(compiles.size(), 4u);

    EXPECT_EQ(LoadShaderEffect("missing"), nullptr);
    // The switch is checked even for a text already in the cache.
    gShadersEnabled = 0;
    EXPECT_EQ(LoadShaderEffect("glow"), nullptr);
}

TEST_F(ShaderEffectTest, StagesNeedTheirEntryAfterASpace)
{
    // The two arguments are the pixel and the vertex text, searched separately. Here both have "
    // PS(" and neither has " VS(", so one stage results. Being on the stack, the effects are
    // destroyed before TearDown deletes the device layer.
    ShaderEffect pixelOnly("float4 PS(float2 uv : TEXCOORD0) : COLOR { return 0; }",
                           "float4 PS(float2 uv : TEXCOORD0) : COLOR { return 0; }");
    EXPECT_NE(pixelOnly.pixelShader, nullptr);
    EXPECT_EQ(pixelOnly.vertexShader, nullptr);
    // Both entries come right after a line break, which does not count as the space that the
    // search needs.
    ShaderEffect lineStart("float x;\nPS(float2 uv) {}", "float x;\nVS(float4 p) {}");
    EXPECT_EQ(lineStart.pixelShader, nullptr);
    EXPECT_EQ(lineStart.vertexShader, nullptr);

    // Binding a pixel-only effect sets its pixel shader and switches the vertex shader off.
    pixelOnly.Apply();
    const auto s = Snapshot();
    EXPECT_NE(s.pixelShader, nullptr);
    EXPECT_EQ(s.pixelShader, pixelOnly.pixelShader->shader);
    EXPECT_EQ(s.vertexShader, nullptr);
    EXPECT_EQ(gCurrentEffect, &pixelOnly);
    ShaderEffect::DisableAll();
    EXPECT_EQ(gCurrentEffect, nullptr);
}

TEST_F(ShaderEffectTest, BindingTheBoundEffectSendsNothing)
{
    ShaderEffect a(kBoth, kBoth);
    DrawState withA;
    withA.effect = &a;
    DrawState without;
    // The lock is held by the caller across the SetDrawState calls.
    ScopedLock hold(d3d->deviceLock);
    d3d->SetDrawState(nullptr, &withA);
    EXPECT_EQ(gCurrentEffect, &a);
    // The first bind is left out of the counts, so what follows is caused by repeated binding
    // alone. It is tried both directly and through SetDrawState.
    ResetCounts();
    a.Apply();
    d3d->SetDrawState(nullptr, &withA);
    EXPECT_EQ(Counts().pixelShader + Counts().vertexShader, 0u);

    // Without an effect both shaders go; the next draw with A binds it again.
    d3d->SetDrawState(nullptr, &without);
    EXPECT_EQ(gCurrentEffect, nullptr);
    EXPECT_EQ(Snapshot().pixelShader, nullptr);
    ResetCounts();
    // The draw without an effect must have cleared the remembered one. Otherwise this call would
    // look like a repeat and send nothing.
    d3d->SetDrawState(nullptr, &withA);
    EXPECT_EQ(Counts().pixelShader, 1u);
    EXPECT_EQ(Counts().vertexShader, 1u);
    EXPECT_EQ(Snapshot().pixelShader, a.pixelShader->shader);
}

TEST_F(ShaderEffectTest, ConstantsAreKeptAndSentAgainAtEveryBind)
{
    ShaderEffect a(kBoth, kBoth);
    // The constructor compiles the pixel stage first and the vertex stage second, so the tables
    // arrive in that order.
    ASSERT_EQ(tables.size(), 2u);
    TestConstantTable* pixelTable = tables[0];
    TestConstantTable* vertexTable = tables[1];
    a.SetFloat("Clock", 2.5f);
    // The tables declare Clock and ProjMatrix. A name found in neither is not sent or kept, so
    // each stage still holds one constant.
    a.SetFloat("Undeclared", 1.0f);
    EXPECT_EQ(Calls(pixelTable, TestConstantTable::Call::SetValue), (std::vector<std::string>{"Clock:4"}));
    EXPECT_EQ(a.pixelShader->constants.size(), 1u);
    EXPECT_EQ(a.vertexShader->constants.size(), 1u);
    // Values are kept as raw bytes, four for a float, ready to be sent again at a later bind.
    const auto& kept = a.pixelShader->constants.begin()->second;
    ASSERT_EQ(kept.size(), 4u);
    float value = 0;
    std::memcpy(&value, kept.data(), 4);
    EXPECT_EQ(value, 2.5f);

    // Drops the calls made by SetFloat, so the lists below show just what the bind sends.
    pixelTable->ClearCalls();
    vertexTable->ClearCalls();
    a.Apply();
    EXPECT_EQ(Calls(pixelTable, TestConstantTable::Call::SetDefaults).size(), 1u);
    EXPECT_EQ(Calls(pixelTable, TestConstantTable::Call::SetValue), (std::vector<std::string>{"Clock:4"}));
    // The vertex stage also receives the projection, before SetDefaults and again after it.
    std::vector<std::string> order;
    // Name lookups are left out, as how often a name is looked up is not part of the rule being
    // checked.
    for (const auto& call : vertexTable->Calls())
        if (call.kind != TestConstantTable::Call::GetConstantByName)
            order.push_back(call.kind == TestConstantTable::Call::SetDefaults ? "defaults"
                                                                             : call.name + ":" + std::to_string(call.bytes.size()));
    // SetDefaults resets the constants to their initial values, so what was set before it must be
    // sent again. The matrix is 16 floats of 4 bytes, hence 64.
    EXPECT_EQ(order, (std::vector<std::string>{"ProjMatrix:64", "defaults", "Clock:4", "ProjMatrix:64"}));
}

TEST_F(ShaderEffectTest, DeviceReCreationCompilesAgainAndForgetsConstants)
{
    ShaderEffect* a = new ShaderEffect(kBoth, kBoth); // owned by the device layer from here
    a->SetFloat("Clock", 1.5f);
    a->Apply();
    ASSERT_EQ(compiles.size(), 2u);
    ASSERT_EQ(Recreate(), RESULT_OK);
    gShadersEnabled = 1;
    EXPECT_EQ(gCurrentEffect, nullptr);
    // Recreating the device does not compile by itself. The effect object survives with its stages
    // marked as not created, and the next Apply builds them.
    EXPECT_FALSE(a->created);
    EXPECT_TRUE(a->pixelShader->constants.empty());
    a->Apply();
    EXPECT_EQ(compiles.size(), 4u);
    ASSERT_EQ(tables.size(), 4u);
    // Tables 2 and 3 belong to the second round of compiles. The new pixel table gets no value,
    // because the 1.5 set earlier went with the old device.
    EXPECT_EQ(Calls(tables[2], TestConstantTable::Call::SetValue), std::vector<std::string>{});
    EXPECT_EQ(Snapshot().pixelShader, a->pixelShader->shader);
}

TEST_F(ShaderEffectTest, FailedCompileIsShownOnceUntilTheDeviceIsMadeAgain)
{
    failWith = "error X3000: syntax error";
    // The empty vertex text gives no vertex stage, so there is one compile, one failure and one
    // box.
    ShaderEffect* a = new ShaderEffect(kBoth, "");
    EXPECT_EQ(boxes, (std::vector<std::string>{"error X3000: syntax error"}));
    EXPECT_FALSE(a->pixelShader->created);
    // Binding again neither compiles nor shows anything; the stage binds no shader.
    a->Apply();
    // Unbinding first makes the next Apply a real bind, not a repeat that returns early, so the
    // failure itself must be remembered.
    ShaderEffect::DisableAll();
    a->Apply();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(compiles.size(), 1u);
    EXPECT_EQ(Snapshot().pixelShader, nullptr);

    ASSERT_EQ(Recreate(), RESULT_OK);
    // With the device made again, the remembered failure is gone. The stage compiles a second
    // time, now succeeds, and the box count stays at one.
    failWith.clear();
    a->Apply();
    EXPECT_EQ(compiles.size(), 2u);
    EXPECT_TRUE(a->pixelShader->created);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ShaderEffectTest, DeletingTheBoundEffectLeavesNothingPointingAtIt)
{
    ShaderEffect* a = new ShaderEffect(kBoth, kBoth);
    DrawState withA;
    withA.effect = a;
    {
        // The inner block gives up the device lock before the effect is deleted.
        ScopedLock hold(d3d->deviceLock);
        d3d->SetDrawState(nullptr, &withA);
    }
    ASSERT_EQ(gCurrentEffect, a);
    delete a;
    EXPECT_EQ(gCurrentEffect, nullptr);
    // The draw state cache holds its own pointer to the effect. If it stayed, a new effect at the
    // same address would be taken for the one already bound and its shaders would not be set.
    EXPECT_EQ(d3d->drawStateCache.effect, nullptr);
    EXPECT_TRUE(d3d->effects.empty());
    // There is nothing to compare here: with no effect bound, the call must simply return without
    // reaching for the deleted one.
    ShaderEffect::UpdateProjection();
}
