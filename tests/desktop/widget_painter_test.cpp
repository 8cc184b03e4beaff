// The interface font's atlas holds a glyph for every character the text layout measures, so no text the
// layout accepts is drawn with the '?' of a missing glyph.

#include "app/desktop/widget_painter.h"
#include "host/platform/log.h"
#include "host/ui/text_metrics.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace {

TEST(WidgetPainter, TheFontDrawsEveryCharacterTheLayoutMeasures) {
    ImGui::CreateContext();
    host::Log log;
    {
        // No data folder: the system's interface font, as a desktop without the game's own font finds it.
        app::WidgetPainter painter("/nonexistent", log);
        ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
        ImFont* font = painter.font();
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(log.lines().empty()) << log.lines().front();
        std::vector<char32_t> characters = host::fontCharactersBeyondAscii();
        for (char32_t c = 0x20; c < 0x7F; ++c)
            characters.push_back(c);
        for (const char32_t c : characters)
            EXPECT_NE(font->FindGlyphNoFallback(ImWchar(c)), nullptr) << "U+" << std::hex << unsigned(c);
        EXPECT_FALSE(host::fontDraws("\xE2\x82\xAC")) << "the euro sign is not in the font's set";
        EXPECT_TRUE(host::fontDraws("Loading\xE2\x80\xA6\nDone"));
    }
    ImGui::DestroyContext();
}

} // namespace
