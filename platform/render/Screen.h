#pragma once
/// The screen of one World: its size in pixels. Headless, so the size is whatever is set
/// (1920 × 1080 until then); cameras and overlay canvases read it.

namespace Engine {

class World;

class Screen {
public:
    /// The World's screen (kept by the World's render system, created on first use).
    static Screen& Of(World& world);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Pixels; values below 1 become 1.
    void SetResolution(int width, int height);
    /// Dots per inch, for scalers that work in physical units.
    float dpi = 96.0f;

private:
    int width_ = 1920;
    int height_ = 1080;
};

}  // namespace Engine
