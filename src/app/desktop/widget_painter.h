#pragma once

#include <filesystem>
#include <map>
#include <string>

struct ImDrawList;
struct ImFont;

namespace host {
class Log;
class WorldApi;
} // namespace host

namespace app {

/// Draws the scene's widgets with Dear ImGui's draw lists, at their RectTransform's place, in scene order
/// (later over earlier, as the host's hit test sees them). It only draws: pointer events, selection and
/// bindings stay with the host's UiSystem.
class WidgetPainter {
  public:
    /// Adds the interface font to ImGui's atlas (call before ImGui's first frame): data/fonts/ui.ttf, else
    /// a system sans-serif, else ImGui's own font. Pictures for sprites come from data/pictures/NAME.png.
    WidgetPainter(const std::filesystem::path& dataFolder, host::Log& log);
    WidgetPainter(const WidgetPainter&) = delete;
    WidgetPainter& operator=(const WidgetPainter&) = delete;
    ~WidgetPainter();

    /// `pointsPerPixel` converts screen pixels to ImGui's coordinates (1 unless the display is dense).
    void paint(const host::WorldApi& world, ImDrawList& draw, float pointsPerPixel);
    [[nodiscard]] ImFont* font() const { return font_; }

  private:
    /// The GL texture of a sprite's picture, 0 when there is none.
    unsigned texture(const std::string& sprite);

    std::filesystem::path pictures_;
    host::Log& log_;
    ImFont* font_ = nullptr;
    std::map<std::string, unsigned, std::less<>> textures_;
};

} // namespace app
