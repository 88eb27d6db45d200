#pragma once
// The window designs name Windows fonts (宋体, 微软雅黑, 华文新魏, 黑体). Mapping them to
// an installed CJK family up front gives every caption real glyphs at once, without the
// slow per-font fallback search that a missing family starts on first paint.
namespace bramel {
void substituteDesignFonts();
}
