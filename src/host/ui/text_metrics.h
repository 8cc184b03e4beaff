#pragma once

#include <string_view>
#include <vector>

namespace host {

/// Text as the interface lays it out: broken into lines at spaces (and at '\n') so that each line fits a
/// width, measured with the advance widths of the interface font. The desktop draws these lines and the
/// headless runner reports them, so both agree on what fits.
struct TextBlock {
    std::vector<std::string_view> lines; // views into the text that was laid out
    float width = 0;                     // of the widest line, in pixels
    float height = 0;                    // from the top of the first line to the bottom of the last
};

/// The advance of one line of UTF-8 text at `size` pixels (no kerning).
[[nodiscard]] float textWidth(std::string_view line, float size);
/// The distance between two baselines at `size` pixels.
[[nodiscard]] constexpr float lineHeight(float size) {
    return size * 1.1f;
}
/// `text` broken into lines no wider than `width` where spaces allow; a word wider than `width` stays on
/// a line of its own, so the block's width tells whether it fits. `width` 0 or less: no breaking but at
/// '\n'.
[[nodiscard]] TextBlock layOutText(std::string_view text, float size, float width);

/// Whether the interface font has a glyph for every character of `text` ('\n' breaks lines and needs
/// none): printable ASCII and the few others the texts use. Any other character would be drawn as '?'.
[[nodiscard]] bool fontDraws(std::string_view text);
/// The characters beyond printable ASCII that the interface font draws, for the painter's glyph atlas.
[[nodiscard]] std::vector<char32_t> fontCharactersBeyondAscii();

} // namespace host
