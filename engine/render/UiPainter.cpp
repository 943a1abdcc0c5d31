/*
 * Turns a list of draw items into UiRect and UiTriangles calls on the renderer. Paint walks the
 * list from back to front, leaves out what can't be seen and hands each item to PaintImage or
 * PaintText, then draws the stick of the same object. The free functions work out radii, fills,
 * text layout and cropping without touching the renderer. Screen y grows upwards throughout, so
 * "top" is the larger y.
 */
#include "engine/render/UiPainter.h"

#include "engine/core/Engine.h"
#include "engine/render/Font.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SpritePictures.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {
namespace {

// The cast matters: tolower is undefined for negative values, which a plain char can hold for
// bytes of 128 and above.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Builds a corner of an untextured shape. Texture coordinates, centre offset and half size all
// come from the full rectangle, so a partial shape is rounded like the whole. In a rectangle from
// (0, 0) to (40, 20), the point (30, 10) gets uv (0.75, 0.5), offset (10, 0) and half size (20,
// 10). An axis without extent gets 0 instead of a division by zero.
UiVertex V(glm::vec2 p, const ui::Rect& full, const glm::vec4& color, float radius) {
    const glm::vec2 half = full.size() * 0.5f;
    const glm::vec2 size = full.size();
    const glm::vec2 uv{size.x > 0 ? (p.x - full.min.x) / size.x : 0.0f,
                       size.y > 0 ? (p.y - full.min.y) / size.y : 0.0f};
    return UiVertex{p, uv, color, p - full.center(), half, radius, 0.0f};
}

}  // namespace

float SpriteCornerRadius(std::string_view sprite, glm::vec2 size, float scale) {
    const std::string s = Lower(sprite);
    const float shortSide = std::min(std::abs(size.x), std::abs(size.y));
    if (s == "circle" || s == "pill" || s == "knob" || s == "round")
        return shortSide * 0.5f;
    // The corner stops growing at 22 units times the scale. At scale 1 a 100 x 30 bar gets 15,
    // half its short side, and a 100 x 60 one gets 22.
    if (s == "rounded" || s == "panel" || s == "button" || s == "bar")
        return std::min(shortSide * 0.5f, 22.0f * scale);
    // This is a negative marker and no length, so callers must test for it before doing sums with
    // the radius.
    if (s == "heart")
        return kHeartShape;
    return 0.0f;
}

std::vector<UiVertex> FilledImage(const ui::Rect& rect, ui::FillMethod method, float amount,
                                  const glm::vec4& color, float radius) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    std::vector<UiVertex> out;
    if (amount <= 0.0f)
        return out;
    // Two triangles sharing the diagonal from a to b. The vertices still refer to the whole rect,
    // which keeps the cut end of a bar straight.
    auto quad = [&](glm::vec2 a, glm::vec2 b) {
        const UiVertex v[4] = {V(a, rect, color, radius), V({b.x, a.y}, rect, color, radius),
                               V(b, rect, color, radius), V({a.x, b.y}, rect, color, radius)};
        out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    };
    switch (method) {
        case ui::FillMethod::Horizontal:
            quad(rect.min, {rect.min.x + rect.size().x * amount, rect.max.y});
            break;
        case ui::FillMethod::Vertical:
            quad(rect.min, {rect.max.x, rect.min.y + rect.size().y * amount});
            break;
        case ui::FillMethod::Radial360: {
            // A full turn needs no fan: two triangles cover the rectangle.
            if (amount >= 1.0f) {
                quad(rect.min, rect.max);
                break;
            }
            // A fan from the centre; each step's ray is pushed out to the rectangle's edge.
            const glm::vec2 c = rect.center(), half = rect.size() * 0.5f;
            // One step per 7.5 degrees, and at least two: a quarter fill takes 12 steps.
            const int steps = std::max(2, int(std::ceil(amount * 48.0f)));
            // Maps a share of the turn to a point on the border. t = 0 points straight up, and a
            // growing t lowers the angle, hence clockwise. The nearer of the two sides hit by the
            // ray wins, and a ray parallel to a side gets a huge distance for it. With half size
            // (20, 10) and t = 0.125 the ray runs at 45 degrees, k is min(28.3, 14.1), and the
            // point lies at (10, 10) from the centre.
            auto edge = [&](float t) {
                const float a = glm::half_pi<float>() - t * glm::two_pi<float>();
                const glm::vec2 d{std::cos(a), std::sin(a)};
                const float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                         std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
                return c + d * k;
            };
            for (int i = 0; i < steps; ++i) {
                const float t0 = amount * float(i) / float(steps);
                const float t1 = amount * float(i + 1) / float(steps);
                out.push_back(V(c, rect, color, radius));
                out.push_back(V(edge(t0), rect, color, radius));
                out.push_back(V(edge(t1), rect, color, radius));
            }
            break;
        }
    }
    return out;
}

std::vector<GlyphQuad> LayoutText(const Font& font, std::string_view text, float pixelHeight,
                                  const ui::Rect& rect, ui::TextAlignment alignment,
                                  const std::vector<glm::vec2>& charScales) {
    std::vector<GlyphQuad> out;
    // A font that isn't baked would make the scale below divide by zero.
    if (font.bakeSize() <= 0.0f || pixelHeight <= 0.0f)
        return out;
    const float k = pixelHeight / font.bakeSize();
    const float lineHeight = (font.ascent() + font.descent()) * k * 1.1f;
    std::vector<std::string_view> lines;
    // Empty text still gives one empty line, and a trailing line break adds another, so both count
    // towards the block height.
    for (size_t start = 0;;) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    // The block of lines is centred on the rectangle; the baseline sits below each line's
    // ascent.
    const float blockHeight = lineHeight * float(lines.size());
    // Two lines of height 22 around a centre at y = 100 start at 122, the second at 100.
    float top = rect.center().y + blockHeight * 0.5f;
    int charIndex = 0;
    for (std::string_view line : lines) {
        const float width = font.MeasureWidth(line, pixelHeight);
        float x = rect.min.x;
        if (alignment == ui::TextAlignment::Center)
            x = rect.center().x - width * 0.5f;
        else if (alignment == ui::TextAlignment::Right)
            x = rect.max.x - width;
        // The extra tenth of line height is split evenly above and below the letters. With ascent
        // 15 and descent 5 in pixels the line is 22 high, so the baseline sits 1 + 15 = 16 below
        // top.
        const float baseline =
            top - (lineHeight - (font.ascent() + font.descent()) * k) * 0.5f - font.ascent() * k;
        // Starting each line at 0 keeps kerning from reaching across a line break.
        uint32_t prev = 0;
        for (size_t i = 0; i < line.size();) {
            // NextCodepoint moves i past the character it reads, which is why the loop has no step
            // of its own.
            const uint32_t cp = NextCodepoint(line, i);
            const Glyph* g = font.Find(cp);
            if (!g)
                continue;
            if (prev)
                x += font.Kerning(prev, cp) * k;
            // Characters beyond the end of charScales are drawn at normal size, so an empty list
            // is fine.
            const glm::vec2 scale = size_t(charIndex) < charScales.size()
                                        ? charScales[size_t(charIndex)]
                                        : glm::vec2(1.0f);
            // A space, or a character scaled to zero, gives no quad but still takes its width
            // below.
            if (g->size.x > 0 && g->size.y > 0 && scale.x != 0.0f && scale.y != 0.0f) {
                glm::vec2 mn{x + g->offset.x * k, baseline + g->offset.y * k};
                glm::vec2 mx = mn + g->size * k;
                // Per-character scale about the glyph's middle at half the cap height, so a
                // popping digit grows in place.
                const glm::vec2 pivot{x + g->advance * k * 0.5f,
                                      baseline + font.ascent() * k * 0.35f};
                // With the pivot at x = 10 and edges at 6 and 14, a scale of 1.5 moves them to 4
                // and 16.
                mn = pivot + (mn - pivot) * scale;
                mx = pivot + (mx - pivot) * scale;
                out.push_back({mn, mx, g->uvMin, g->uvMax});
            }
            // The advance ignores the character's scale, so its neighbours stay where they are
            // while it grows.
            x += g->advance * k;
            prev = cp;
            ++charIndex;
        }
        // The line break is a character of renderedText() too; keep the indices in step.
        ++charIndex;
        top -= lineHeight;
    }
    return out;
}

// Texture 0 means there is no atlas.
bool FontFace::usable() const {
    return font && texture && font->bakeSize() > 0.0f;
}

const FontFace* UiPainter::FontFor(const std::string& name) const {
    const std::string n = Lower(name);
    if (n == "icons")
        return icons_.usable() ? &icons_ : nullptr;
    const bool title = n.find("bebas") != std::string::npos || n.find("title") != std::string::npos;
    const FontFace* f = title ? &title_ : &text_;
    if (!f->usable())
        f = title ? &text_ : &title_;
    return f->usable() ? f : nullptr;
}

// Goes from the last item drawn to the first, so covers holds just rectangles that lie in front of
// the current item. An item must fit inside a single cover: two that hide it together don't count.
// Equal edges count as inside.
std::vector<bool> CoveredItems(const std::vector<ui::DrawItem>& items) {
    std::vector<bool> hidden(items.size(), false);
    std::vector<ui::Rect> covers;
    for (size_t i = items.size(); i-- > 0;) {
        const ui::DrawItem& item = items[i];
        const ui::Rect& r = item.rect;
        for (const ui::Rect& c : covers)
            if (r.min.x >= c.min.x && r.min.y >= c.min.y && r.max.x <= c.max.x &&
                r.max.y <= c.max.y) {
                hidden[i] = true;
                break;
            }
        // A hidden item needn't become a cover, as the one over it already reaches at least as
        // far.
        if (hidden[i] || !item.image || item.color.a < 0.999f)
            continue;
        const ui::Image& img = *item.image;
        // A partly filled image leaves some of its rectangle open, so it can't hide what is behind
        // it.
        const bool whole = img.type != ui::ImageType::Filled || img.fillAmount() >= 1.0f;
        // Scale 1 will do, because the test is just whether the radius is zero. The heart's
        // negative marker fails it as well.
        if (whole && SpriteCornerRadius(img.sprite, r.size(), 1.0f) == 0.0f && r.size().x > 0.0f &&
            r.size().y > 0.0f)
            covers.push_back(r);
    }
    return hidden;
}

void UiPainter::Paint(const std::vector<ui::DrawItem>& items) {
    // A stick is drawn right after its own object's graphic, so it sits at its place in the
    // draw order (under dialogs) and fades with its view; one without a graphic is not drawn.
    std::vector<std::pair<const SceneObject*, const ui::Joystick*>> sticks;
    for (const ui::Joystick* j : Engine::Get().FindObjectsOfType<ui::Joystick>())
        sticks.emplace_back(&j->gameObject(), j);
    // Software rasterisers pay for every covered pixel: an item wholly under an opaque
    // rectangle drawn later (a full-screen view over the menu) is skipped.
    const std::vector<bool> hidden = CoveredItems(items);
    for (size_t i = 0; i < items.size(); ++i) {
        const ui::DrawItem& item = items[i];
        // Skipping an item also skips its stick, unless another graphic of the same object is
        // drawn.
        if (item.color.a <= 0.002f || hidden[i])
            continue;
        if (item.image)
            PaintImage(item);
        else if (item.text)
            PaintText(item);
        const Component* owner = item.image ? static_cast<const Component*>(item.image)
                                            : static_cast<const Component*>(item.text);
        if (!owner)
            continue;
        // The scene object links the two: the stick and the graphic are separate components of it.
        for (auto& [obj, stick] : sticks)
            if (stick && obj == &owner->gameObject()) {
                PaintStick(*stick, item.color.a);
                stick = nullptr;  // once, even with several graphics
            }
    }
}

void CoverUv(glm::vec2 pictureSize, glm::vec2 rectSize, glm::vec2& uvMin, glm::vec2& uvMax) {
    uvMin = {0.0f, 0.0f};
    uvMax = {1.0f, 1.0f};
    // Without a usable aspect ratio the whole picture is kept.
    if (pictureSize.x <= 0.0f || pictureSize.y <= 0.0f || rectSize.x <= 0.0f || rectSize.y <= 0.0f)
        return;
    const float picture = pictureSize.x / pictureSize.y;
    const float rect = rectSize.x / rectSize.y;
    // A 200 x 100 picture in a square has ratio 2 against 1, so half its width is kept, from u =
    // 0.25 to 0.75.
    if (rect < picture) {  // narrower than the picture: crop left and right
        const float keep = rect / picture;
        uvMin.x = 0.5f - keep * 0.5f;
        uvMax.x = 0.5f + keep * 0.5f;
    } else {
        // Equal ratios end up here with keep = 1 and crop nothing.
        const float keep = picture / rect;
        uvMin.y = 0.5f - keep * 0.5f;
        uvMax.y = 0.5f + keep * 0.5f;
    }
}

// The shadow goes first, then exactly one kind of face: a pooled texture, a partial fill, or a
// plain shape with its glyph. A pooled texture therefore replaces the built-in glyph of the same
// name.
void UiPainter::PaintImage(const ui::DrawItem& item) {
    const ui::Image& img = *item.image;
    const float uiScale = std::min(item.scale.x, item.scale.y);
    const float radius = SpriteCornerRadius(img.sprite, item.rect.size(), uiScale);
    if (img.shadow) {
        // Three widening, fainter layers below the face read as one soft shadow.
        const glm::vec2 drop{0.0f, -7.0f * uiScale};
        // The widest layer comes first: at scale 1 they reach 12, 8 and 4 pixels beyond the face.
        for (int layer = 3; layer >= 1; --layer) {
            const float grow = 4.0f * uiScale * static_cast<float>(layer);
            const glm::vec4 shade{0.0f, 0.0f, 0.0f, item.color.a * 0.16f};
            // The radius grows with the rectangle to keep the corners parallel to the face's. The
            // heart marker is passed on as it is, since adding to it would give an ordinary
            // radius.
            renderer_.UiRect(item.rect.min + drop - glm::vec2(grow),
                             item.rect.max + drop + glm::vec2(grow), shade,
                             radius == kHeartShape ? radius : radius + grow);
        }
    }
    // Find doesn't create anything, so a sprite name without a texture falls through to the
    // built-in shapes. The match is case-sensitive, unlike that of SpriteCornerRadius.
    if (textures_ && !img.sprite.empty() && img.type != ui::ImageType::Filled) {
        if (const Texture* picture = Texture::Find(img.sprite)) {
            glm::vec2 uvMin{0.0f}, uvMax{1.0f};
            if (img.preserveAspect)
                CoverUv({picture->width(), picture->height()}, item.rect.size(), uvMin, uvMax);
            // Pixel rows are stored top first, so the image's top is at v = 0.
            renderer_.UiRect(item.rect.min, item.rect.max, item.color, radius, textures_(picture),
                             {uvMin.x, uvMax.y}, {uvMax.x, uvMin.y});
            return;
        }
    }
    if (img.type == ui::ImageType::Filled) {
        renderer_.UiTriangles(
            FilledImage(item.rect, img.fillMethod, img.fillAmount(), item.color, radius), 0);
        return;
    }
    renderer_.UiRect(item.rect.min, item.rect.max, item.color, radius);
    // A named picture is drawn over its face in white, fading with it.
    const std::vector<glm::vec2> glyph = SpriteGlyph(img.sprite, item.rect.min, item.rect.max);
    if (glyph.empty())
        return;
    const glm::vec4 ink{1.0f, 1.0f, 1.0f, item.color.a};
    std::vector<UiVertex> verts;
    verts.reserve(glyph.size());
    // Radius 0 leaves the glyph uncut by the rounding of its face.
    for (glm::vec2 p : glyph)
        verts.push_back(V(p, item.rect, ink, 0.0f));
    renderer_.UiTriangles(verts, 0);
}

void UiPainter::PaintText(const ui::DrawItem& item) {
    const ui::TextLabel& label = *item.text;
    const FontFace* face = FontFor(label.font);
    if (!face)
        return;
    const std::string text = label.renderedText();
    std::vector<glm::vec2> scales(size_t(label.characterCount()));
    for (size_t i = 0; i < scales.size(); ++i)
        scales[i] = glm::vec2(label.charScale(int(i)));
    // The text size follows the vertical scale alone, so uneven scaling doesn't stretch letters.
    const float px = label.fontSize * item.scale.y;
    const std::vector<GlyphQuad> quads =
        LayoutText(*face->font, text, px, item.rect, label.alignment, scales);
    // Large light text gets a dark outline so it reads over the bright arena; dark text
    // would only thicken into a blot.
    const float luminance = 0.3f * item.color.r + 0.59f * item.color.g + 0.11f * item.color.b;
    // Mode 2 asks for the outline, 1 for plain text. White at 30 pixels has luminance 1 and gets
    // it; pure red has 0.3 and doesn't.
    const float mode = px >= 22.0f && luminance > 0.45f ? 2.0f : 1.0f;
    std::vector<UiVertex> verts;
    verts.reserve(quads.size() * 6);
    for (const GlyphQuad& q : quads) {
        const UiVertex v[4] = {
            {q.min, q.uvMin, item.color, {0, 0}, {0, 0}, 0.0f, mode},
            {{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, item.color, {0, 0}, {0, 0}, 0.0f, mode},
            {q.max, q.uvMax, item.color, {0, 0}, {0, 0}, 0.0f, mode},
            {{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, item.color, {0, 0}, {0, 0}, 0.0f, mode}};
        verts.insert(verts.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
    // All glyphs of a label share one atlas, so a single call draws them.
    renderer_.UiTriangles(verts, face->texture);
}

// Draws the ring and the knob from the stick's own rectangle, not the graphic's. The graphic lends
// just its alpha, so both fade together.
void UiPainter::PaintStick(const ui::Joystick& stick, float alpha) {
    const ui::RectTransform* r = stick.gameObject().GetComponent<ui::RectTransform>();
    if (!r)
        return;
    const ui::Rect rect = r->worldRect();
    const float radius = std::min(rect.size().x, rect.size().y) * 0.5f;
    if (radius <= 1.0f)
        return;
    const glm::vec2 c = rect.center();
    // Without a range of its own the knob may travel half the rectangle's width.
    const float range =
        stick.handleRangePixels > 0 ? stick.handleRangePixels : rect.size().x * 0.5f;
    // Capping the range at the radius keeps the knob's centre within the ring for values up to
    // length 1. With radius 100, range 150 and value (0.5, 0) it moves 50 pixels right.
    const glm::vec2 knob = c + stick.value() * std::min(range, radius);
    const float kr = radius * 0.42f;
    // A square whose corner radius is half its side is a disc. The lighter disc on top is 6%
    // smaller, which leaves a dark rim.
    renderer_.UiRect(c - radius, c + radius, {0.05f, 0.05f, 0.12f, 0.28f * alpha}, radius);
    renderer_.UiRect(c - radius * 0.94f, c + radius * 0.94f, {1, 1, 1, 0.10f * alpha},
                     radius * 0.94f);
    renderer_.UiRect(knob - kr, knob + kr, {1, 1, 1, 0.85f * alpha}, kr);
}

}  // namespace engine
