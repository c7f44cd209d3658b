#pragma once
// Shared by the frame benchmarks: the memcpy of one frame that the drawing is measured
// against, and the screen image written as a PNG for looking at a benchmark's frame.
#include "graphics/D3DInterface.h"
#include "graphics/Image.h"
#include "graphics/ImageData.h"
#include "graphics/PngFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace benchscreen {

// The arguments without "--png=PATH", for the benchmark library; the path, or empty.
inline std::string TakePngOption(int argc, char** argv, std::vector<char*>* rest)
{
    std::string png;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--png=", 6) == 0)
            png = argv[i] + 6;
        else
            rest->push_back(argv[i]);
    }
    return png;
}

// The body of a benchmark that copies one width x height frame of 32-bit pixels.
inline void CopyFrames(benchmark::State& state, int width, int height)
{
    std::vector<uint32_t> from(static_cast<size_t>(width) * height, 0x12345678u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

inline bool WriteScreen(D3DInterface* d3d, const std::string& path)
{
    Image* screen = d3d->screenImage;
    // The screen image keeps its content on the device only: copy it out through a capture.
    std::unique_ptr<Image> capture(d3d->CaptureScreen());
    if (!capture)
        return false;
    uint32_t* bits = capture->GetBits();
    if (!bits)
        return false;
    ImageData data;
    data.width = screen->width;
    data.height = screen->height;
    data.bits = AllocateImageBits(data.width, data.height);
    std::memcpy(data.bits, bits, static_cast<size_t>(data.width) * data.height * 4);
    return WritePNGImage(path, &data);
}

} // namespace benchscreen
