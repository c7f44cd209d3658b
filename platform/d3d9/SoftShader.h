#pragma once
// Direct3D 9 stand-in, shader objects: reference-counted handles that the device accepts,
// binds and releases. The caps report no shader support, so the pipeline never runs them.
// Not provided: token parsing, validation, execution, constants.
#include "platform/d3d9/D3D9.h"

#include <atomic>

namespace platform::d3d9 {

template <class Interface>
class SoftShader final : public Interface {
public:
    SoftShader() = default;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ~SoftShader() override = default;
    std::atomic<ULONG> refs_{1};
};

using SoftPixelShader = SoftShader<IDirect3DPixelShader9>;
using SoftVertexShader = SoftShader<IDirect3DVertexShader9>;

} // namespace platform::d3d9
