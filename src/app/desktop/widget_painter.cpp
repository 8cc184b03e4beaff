#include "app/desktop/widget_painter.h"

#include "host/math/color.h"
#include "host/platform/file_reader.h"
#include "host/platform/log.h"
#include "host/render/gl/gl.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"
#include "host/ui/joystick_pad.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text_metrics.h"
#include "host/ui/ui_system.h"
#include "host/ui/widgets.h"

#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace app {

namespace {

constexpr float kFontPixels = 48; // rasterised once, scaled to each text's size
// Files beyond these are not read: no font or picture of the interface comes near.
constexpr std::size_t kMaxFontBytes = std::size_t(32) << 20;
constexpr std::size_t kMaxPictureBytes = std::size_t(32) << 20;

// Each channel is clamped before it is rounded, because IM_COL32 shifts the bytes together and a
// value above 255 would spill into its neighbour. For example 0.5 becomes 127.5 and rounds to 128.
ImU32 toImGui(host::Color c, float alpha = 1) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

host::Color times(host::Color a, host::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Scales the colour but keeps its alpha, so a pressed button gets darker without becoming more
// transparent.
host::Color shade(host::Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

/// The product of the CanvasGroup alphas over the object and its ancestors.
float groupAlpha(const host::SceneObject& o) {
    // Groups multiply: 0.5 inside a parent of 0.5 gives 0.25. A disabled group counts as 1, and
    // each alpha is clamped so that no group can brighten what another has faded.
    float alpha = 1;
    for (const host::SceneObject* p = &o; p; p = p->transform().parent())
        if (const auto* group = p->findComponent<host::CanvasGroup>(); group && group->isActiveAndEnabled())
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    return alpha;
}

/// A button on this object or above it that cannot be pressed now.
bool underDisabledButton(const host::SceneObject& o) {
    // The walk does not stop at the first button: an interactable one close by does not hide a
    // disabled one further up.
    for (const host::SceneObject* p = &o; p; p = p->transform().parent())
        if (const auto* b = p->findComponent<host::Button>();
            b && b->isActiveAndEnabled() && !b->isInteractable())
            return true;
    return false;
}

// A component that is present but disabled gives nullptr just like a missing one, so the painting
// code has a single case to test.
template <class T> const T* enabled(const host::SceneObject& o) {
    const T* c = o.findComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

/// The characters the atlas holds: Latin-1, as the font's default, and the punctuation the texts use beyond
/// it (an ellipsis, dashes, quotes), which the text layout measures. The atlas reads the list when it is
/// built, so it lives as long as the program.
const ImWchar* glyphRanges() {
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> all = {0x0020, 0x00FF};
        for (const char32_t c : host::fontCharactersBeyondAscii())
            if (c > 0xFF) all.insert(all.end(), {ImWchar(c), ImWchar(c)});
        all.push_back(0);
        return all;
    }();
    return ranges.data();
}

} // namespace

WidgetPainter::WidgetPainter(const std::filesystem::path& dataFolder, host::Log& log)
    : pictures_(dataFolder / "pictures"), log_(log) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->AddFontDefault();
    const std::filesystem::path candidates[] = {
        dataFolder / "fonts" / "ui.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const auto& file : candidates) {
        std::string bytes;
        int error = 0;
        if (host::readRegularFile(file, bytes, error, {.maxBytes = kMaxFontBytes}) != host::FileRead::Ok ||
            bytes.empty())
            continue;
        // The glyphs are rasterised large and drawn smaller, so they need no oversampling: the atlas is a
        // quarter of the size.
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.GlyphRanges = glyphRanges();
        // The atlas owns the copy and frees it with IM_FREE.
        void* owned = IM_ALLOC(bytes.size());
        std::memcpy(owned, bytes.data(), bytes.size());
        font_ = io.Fonts->AddFontFromMemoryTTF(owned, int(bytes.size()), kFontPixels, &config);
        if (font_) break;
    }
    if (!font_) {
        log_.write("ui: no TrueType font found; text uses the built-in bitmap font");
        font_ = io.Fonts->Fonts[0];
    }
}

// An id of 0 marks a sprite without a picture and has no texture to delete.
WidgetPainter::~WidgetPainter() {
    for (const auto& [name, id] : textures_)
        if (id) glDeleteTextures(1, &id);
}

unsigned WidgetPainter::texture(const std::string& sprite) {
    if (sprite.empty()) return 0;
    if (auto it = textures_.find(sprite); it != textures_.end()) return it->second;
    unsigned id = 0;
    const std::filesystem::path file = pictures_ / (sprite + ".png");
    std::string bytes;
    int error = 0;
    if (sprite.find('/') == std::string::npos &&
        host::readRegularFile(file, bytes, error, {.maxBytes = kMaxPictureBytes}) == host::FileRead::Ok) {
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                      int(bytes.size()), &w, &h, &channels, 4);
        if (pixels) {
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            stbi_image_free(pixels);
        } else {
            log_.write("ui: picture " + file.string() + " cannot be read");
        }
    }
    textures_.emplace(sprite, id); // looked for once; a sprite without a picture draws as its colour
    return id;
}

void WidgetPainter::paint(const host::WorldApi& world, ImDrawList& draw, float pointsPerPixel) {
    const float scale = world.ui().scale();
    const float screenW = float(world.screenWidth()), screenH = float(world.screenHeight());
    const float k = pointsPerPixel;

    auto paintWidget = [&](const host::SceneObject& o, const host::RectTransform* rectTransform) {
        const host::ScreenRect r = rectTransform->screenRect();
        const float alpha = groupAlpha(o);
        if (alpha <= 0) return;
        const ImVec2 min{r.x * k, r.y * k}, max{(r.x + r.width) * k, (r.y + r.height) * k};
        // Panels that span the screen keep square corners; buttons and badges are rounded.
        const bool spansScreen = r.width >= screenW - 1 || r.height >= screenH - 1;
        const float rounding = spansScreen ? 0 : std::min({r.width, r.height}) * 0.22f * k;
        const float roundingCapped = std::min(rounding, 18 * scale * k);

        const auto* image = enabled<host::Image>(o);
        const auto* button = enabled<host::Button>(o);
        const auto* slider = enabled<host::Slider>(o);

        if (image || button) {
            host::Color fill = image ? image->color : host::Color{1, 1, 1, 1};
            if (button) {
                if (!button->isInteractable()) {
                    fill = times(fill, button->disabledColor);
                } else {
                    fill = times(fill, button->normalColor);
                    if (world.ui().pressedUnderPointer(o)) fill = shade(fill, 0.8f);
                }
            }
            const float fillAmount = image ? std::clamp(image->fillAmount, 0.0f, 1.0f) : 1.0f;
            const ImVec2 fillMax{min.x + (max.x - min.x) * fillAmount, max.y};
            const unsigned tex = image ? texture(image->sprite.name) : 0;
            if (fillAmount > 0) {
                if (tex)
                    draw.AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), min,
                                         fillMax, {0, 0}, {fillAmount, 1}, toImGui(fill, alpha),
                                         roundingCapped);
                else
                    draw.AddRectFilled(min, fillMax, toImGui(fill, alpha), roundingCapped);
            }
            if (button && !tex) // a faint rim so that a button reads as one on any background
                draw.AddRect(min, max, toImGui(shade(fill, 0.7f), alpha * 0.6f), roundingCapped, 0,
                             std::max(1.0f, 2 * scale * k));
            if (const float cue = button ? button->refusalCue() : 0; cue > 0) {
                // A refused press: a warm rim that shakes sideways and fades, so the press is seen to land.
                const float shake = std::sin(cue * 28.0f) * 5 * scale * k * cue;
                draw.AddRect({min.x + shake, min.y}, {max.x + shake, max.y},
                             toImGui({1, 0.42f, 0.3f, 1}, alpha * cue), roundingCapped, 0,
                             std::max(2.0f, 4 * scale * k));
            }
        }

        if (slider) {
            const float span = slider->maxValue - slider->minValue;
            const float t = span != 0 ? std::clamp((slider->value - slider->minValue) / span, 0.0f, 1.0f) : 0;
            const float cy = (min.y + max.y) / 2, h = max.y - min.y;
            const float track = std::max(3.0f, h * 0.22f);
            const float x = min.x + (max.x - min.x) * t;
            const float fade = alpha * (slider->interactable ? 1.0f : 0.5f);
            draw.AddRectFilled({min.x, cy - track / 2}, {max.x, cy + track / 2},
                               toImGui({0.85f, 0.86f, 0.9f, 0.9f}, fade), track / 2);
            draw.AddRectFilled({min.x, cy - track / 2}, {x, cy + track / 2},
                               toImGui({0.98f, 0.62f, 0.2f, 1}, fade), track / 2);
            const float knob = std::max(6.0f, h * 0.42f);
            draw.AddCircleFilled({x, cy}, knob, toImGui({0.1f, 0.1f, 0.12f, 0.35f}, fade), 32);
            draw.AddCircleFilled({x, cy}, knob * 0.86f, toImGui({1, 1, 1, 1}, fade), 32);
        }

        if (const auto* stick = enabled<host::JoystickPad>(o)) {
            const float fade = alpha * stick->alpha();
            const ImVec2 centre{(min.x + max.x) / 2, (min.y + max.y) / 2};
            const float pad = std::min(max.x - min.x, max.y - min.y) / 2;
            const float reach = stick->radius * scale * k;
            const host::Vector2 c = stick->coordinate();
            const ImVec2 knob{centre.x + c.x * reach, centre.y - c.y * reach};
            draw.AddCircleFilled(centre, pad, toImGui({0.1f, 0.1f, 0.15f, 0.35f}, fade), 48);
            draw.AddCircle(centre, pad, toImGui({1, 1, 1, 0.6f}, fade), 48, std::max(1.0f, 2 * scale * k));
            draw.AddCircleFilled(knob, pad * 0.42f, toImGui({1, 1, 1, stick->held() ? 0.95f : 0.8f}, fade),
                                 32);
        }

        if (const auto* text = enabled<host::Text>(o); text && !text->text.empty()) {
            ImFont& font = *font_;
            const float size = std::max(1.0f, text->fontSize * scale * k);
            const float textAlpha = alpha * (underDisabledButton(o) ? 0.55f : 1.0f);
            // Broken into lines as the host lays text out, so that what the runner reports as fitting fits.
            const std::vector<std::string_view> lines =
                host::layOutText(text->text, size, max.x - min.x).lines;
            const float lineHeight = host::lineHeight(size);
            float y = (min.y + max.y) / 2 - lineHeight * float(lines.size()) / 2 + (lineHeight - size) / 2;
            const host::Color c = text->color;
            const bool light = 0.3f * c.r + 0.55f * c.g + 0.15f * c.b > 0.6f;
            for (std::string_view line : lines) {
                const char* end = line.data() + line.size();
                const float w = font.CalcTextSizeA(size, FLT_MAX, 0, line.data(), end).x;
                const ImVec2 at{(min.x + max.x) / 2 - w / 2, y};
                if (light) { // light text over busy colours reads better with a soft drop shadow
                    const float d = std::max(1.0f, size * 0.05f);
                    draw.AddText(&font, size, {at.x + d, at.y + d}, toImGui({0, 0, 0, 0.35f}, textAlpha),
                                 line.data(), end);
                }
                draw.AddText(&font, size, at, toImGui(c, textAlpha), line.data(), end);
                y += lineHeight;
            }
        }
    };
    // Widgets in scene order: later ones draw over earlier ones. An object is one widget, placed by its
    // first rectangle.
    for (const host::Component* c : world.active<host::RectTransform>().inSceneOrder()) {
        const host::SceneObject& o = c->object();
        if (o.findComponent<host::RectTransform>() == c)
            paintWidget(o, static_cast<const host::RectTransform*>(c));
    }
}

} // namespace app
