#pragma once
// The screen as a full frame left it at one point of its drawing walk (before the widget drawn
// at that place in the walk). A later frame whose every change lies at or after that point
// starts from this picture and draws from there on: a small animation over a still screen
// (glints over a menu) costs its own drawing, not the whole screen's. Main thread only.
#include <array>
#include <cstdint>
#include <memory>

class Graphics;
class Image;

class FramePrefix {
public:
    // What the walk's drawing depends on besides the widgets' own requests: the version of the
    // tree's order, the flags in force, the modal widget and the screen's offset.
    using Key = std::array<int64_t, 6>;

    FramePrefix();
    ~FramePrefix();
    FramePrefix(const FramePrefix&) = delete;
    FramePrefix& operator=(const FramePrefix&) = delete;

    // Whether a frame of this screen and key may start from the picture.
    bool Fits(const Image* screen, const Key& key) const;
    int32_t Order() const { return order; }
    // Copies the screen as the walk's drawing at place reached it; false when it cannot (the
    // picture is then dropped).
    bool Keep(Image* screen, int32_t place, const Key& key);
    // Puts the picture back over the screen.
    void Restore(Image* screen);
    void Drop() { kept = false; }

private:
    std::unique_ptr<Image> picture;
    const Image* screenOf = nullptr;
    int32_t order = -1;
    Key keptKey{};
    bool kept = false;
};
