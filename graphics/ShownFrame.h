#pragma once
// The frame the window shows, kept in system memory: a newly drawn screen that came out the same
// (a picture moving behind an opaque one, a redraw asked for with nothing changed) need not be
// presented again, which full screen on a large display costs far more than the drawing did.
// Main thread only; takes the device lock while it reads the screen.
class D3DInterface;
struct IDirect3DSurface9;
struct IDirect3DDevice9;

class ShownFrame {
public:
    ShownFrame() = default;
    ~ShownFrame();
    ShownFrame(const ShownFrame&) = delete;
    ShownFrame& operator=(const ShownFrame&) = delete;

    // Reads the screen image of d3d: whether it differs from the kept frame. True when no frame
    // is kept or the screen cannot be read.
    bool Differs(D3DInterface* d3d);
    // The screen read by the last Differs becomes the kept frame; without one, none is kept.
    void Keep();
    // Nothing is kept: the next frame is presented whatever it holds.
    void Forget();

private:
    bool Capture(D3DInterface* d3d);
    void Release();

    IDirect3DDevice9* device = nullptr; // the device the surfaces were made on
    IDirect3DSurface9* fresh = nullptr; // the screen as the last Differs read it
    IDirect3DSurface9* kept = nullptr;  // the frame the window shows
    bool freshCurrent = false;
    bool keptValid = false;
};
