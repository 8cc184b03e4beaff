#include "host/ui/text_metrics.h"

#include <algorithm>
#include <utility>

namespace host {

namespace {

// Advance widths in em of DejaVu Sans Bold, the font the desktop draws the interface in
// (tools/font_advances.py prints them): the printable ASCII characters, then a few others the texts use.
constexpr float kAscii[95] = {
    0.3481f, 0.4561f, 0.5210f, 0.8379f, 0.6958f, 1.0020f, 0.8721f, 0.3062f, 0.4570f, 0.4570f, 0.5229f,
    0.8379f, 0.3799f, 0.4150f, 0.3799f, 0.3652f, 0.6958f, 0.6958f, 0.6958f, 0.6958f, 0.6958f, 0.6958f,
    0.6958f, 0.6958f, 0.6958f, 0.6958f, 0.3999f, 0.3999f, 0.8379f, 0.8379f, 0.8379f, 0.5801f, 1.0000f,
    0.7739f, 0.7622f, 0.7339f, 0.8301f, 0.6831f, 0.6831f, 0.8208f, 0.8369f, 0.3721f, 0.3721f, 0.7749f,
    0.6372f, 0.9951f, 0.8369f, 0.8501f, 0.7329f, 0.8501f, 0.7700f, 0.7202f, 0.6821f, 0.8120f, 0.7739f,
    1.1030f, 0.7710f, 0.7241f, 0.7251f, 0.4570f, 0.3652f, 0.4570f, 0.8379f, 0.5000f, 0.5000f, 0.6748f,
    0.7158f, 0.5928f, 0.7158f, 0.6782f, 0.4351f, 0.7158f, 0.7119f, 0.3428f, 0.3428f, 0.6650f, 0.3428f,
    1.0420f, 0.7119f, 0.6870f, 0.7158f, 0.7158f, 0.4932f, 0.5952f, 0.4780f, 0.7119f, 0.6519f, 0.9238f,
    0.6450f, 0.6519f, 0.5820f, 0.7119f, 0.3652f, 0.7119f, 0.8379f};
constexpr std::pair<char32_t, float> kOthers[] = {{0x2026, 1.0000f}, {0x00D7, 0.8379f}, {0x00B0, 0.5000f},
                                                  {0x2013, 0.5000f}, {0x2014, 1.0000f}, {0x2019, 0.3799f},
                                                  {0x201C, 0.6572f}, {0x201D, 0.6572f}};
// Anything else is measured as a wide letter, so that an unknown character never makes text look narrower.
constexpr float kUnknown = 0.85f;

/// The next code point of `text` from `at`, which moves past it; a byte that starts no valid sequence
/// counts as one character.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const int extra = first < 0x80         ? 0
                      : (first >> 5) == 6  ? 1
                      : (first >> 4) == 14 ? 2
                      : (first >> 3) == 30 ? 3
                                           : -1;
    if (extra <= 0 || at + std::size_t(extra) >= text.size()) {
        ++at;
        return extra == 0 ? first : 0xFFFD;
    }
    char32_t c = first & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(at + std::size_t(k)) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(at + std::size_t(k)) & 0x3F);
    }
    at += std::size_t(extra) + 1;
    return c;
}

const float* knownAdvance(char32_t c) {
    if (c >= 32 && c < 127) return &kAscii[c - 32];
    for (const auto& [code, width] : kOthers)
        if (code == c) return &width;
    return nullptr;
}

float advance(char32_t c) {
    const float* known = knownAdvance(c);
    return known ? *known : kUnknown;
}

} // namespace

float textWidth(std::string_view line, float size) {
    float em = 0;
    for (std::size_t at = 0; at < line.size();)
        em += advance(nextCodePoint(line, at));
    return em * size;
}

bool fontDraws(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextCodePoint(text, at);
        if (c != '\n' && !knownAdvance(c)) return false;
    }
    return true;
}

std::vector<char32_t> fontCharactersBeyondAscii() {
    std::vector<char32_t> all;
    for (const auto& [code, width] : kOthers)
        all.push_back(code);
    return all;
}

TextBlock layOutText(std::string_view text, float size, float width) {
    TextBlock block;
    while (true) {
        const std::size_t newline = text.find('\n');
        std::string_view paragraph = text.substr(0, newline);
        do {
            // The longest run of whole words that fits; at least one word.
            std::size_t cut = paragraph.size();
            if (width > 0 && textWidth(paragraph, size) > width) {
                cut = paragraph.find(' ');
                for (std::size_t space = cut; space != std::string_view::npos;
                     space = paragraph.find(' ', space + 1)) {
                    if (textWidth(paragraph.substr(0, space), size) > width) break;
                    cut = space;
                }
                if (cut == std::string_view::npos) cut = paragraph.size();
            }
            std::string_view line = paragraph.substr(0, cut);
            while (!line.empty() && line.back() == ' ')
                line.remove_suffix(1);
            block.lines.push_back(line);
            block.width = std::max(block.width, textWidth(line, size));
            paragraph.remove_prefix(cut);
            while (!paragraph.empty() && paragraph.front() == ' ')
                paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    // The last line needs only its own size, not the gap to a next one.
    block.height = lineHeight(size) * float(block.lines.size() - 1) + size;
    return block;
}

} // namespace host
