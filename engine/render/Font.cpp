/*
 * Turns a font file into an atlas of glyph distance fields and answers glyph, kerning and width
 * queries from it. Load reads the file and its metrics, then looks for a matching atlas in the
 * cache folder and the shipped folder, and bakes one when neither has it. Bake and ReadCache fill
 * the same glyph table and pixels, so later calls do not depend on which one ran. Glyph sizes and
 * advances are kept in baked pixels, and MeasureWidth scales them to the height asked for. Shared
 * keeps one loaded font per path.
 */
#include "engine/render/Font.h"

#include "engine/platform/AssetFolder.h"
#include "engine/ui/Icons.h"

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
// Third-party code: its own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace engine {
namespace {

// Load reads this folder at each call, so it has to be set before the fonts that should use it are
// loaded.
std::filesystem::path& ShippedFolder() {
    static std::filesystem::path folder;
    return folder;
}

// This and kOversample are part of the cache key, so changing either one makes kept atlases miss.
constexpr int kPadding = 5;     // distance-field reach around a glyph, baked pixels
constexpr int kOversample = 3;  // the outline is rasterised this much finer than baked

// Squared distance transform of one row or column (Felzenszwalb and Huttenlocher).
void Edt1d(const std::vector<float>& f, std::vector<float>& d, int n, std::vector<int>& v,
           std::vector<float>& z) {
    // Each sample is a parabola of height f[q] at q, and the result is their lower envelope. v
    // lists the parabolas on it and z the bounds between them: v[k] is lowest from z[k] to z[k +
    // 1], so z needs one slot more than v.
    int k = 0;
    v[0] = 0;
    z[0] = -1e20f;
    z[1] = 1e20f;
    for (int q = 1; q < n; ++q) {
        float s = 0;
        for (;;) {
            const int p = v[size_t(k)];
            // Where the parabolas of q and p cross. With both heights 0, p = 0 and q = 2 it is (4
            // - 0) / 4 = 1, halfway between them.
            s = ((f[size_t(q)] + float(q * q)) - (f[size_t(p)] + float(p * p))) /
                float(2 * q - 2 * p);
            if (s > z[size_t(k)] || k == 0)
                break;
            // The new parabola is already lower where this one's span begins, so this one is
            // hidden and leaves the envelope.
            --k;
        }
        if (s <= z[size_t(k)]) {
            v[0] = q;
            z[0] = -1e20f;
            z[1] = 1e20f;
            k = 0;
            continue;
        }
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = 1e20f;
    }
    // q only grows, so k only moves forward and this pass stays linear.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < float(q))
            ++k;
        const int p = v[size_t(k)];
        d[size_t(q)] = float((q - p) * (q - p)) + f[size_t(p)];
    }
}

// Squared distance to the nearest pixel where `inside` is true, exact on the rows
// firstRow, firstRow + rowStep, ... (the only ones a glyph samples); other rows hold only
// the distance along their column.
std::vector<float> Edt2d(const std::vector<uint8_t>& inside, int w, int h, int firstRow,
                         int rowStep) {
    const int n = std::max(w, h);
    const size_t un = static_cast<size_t>(n);
    std::vector<float> grid(static_cast<size_t>(w * h));
    // Sized for the longer side, so the column and row passes share them.
    std::vector<float> f(un), d(un), z(un + 1);
    std::vector<int> v(un);
    // The far value is large but finite: infinities would subtract to NaN in Edt1d.
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = inside[i] ? 0.0f : 1e20f;
    // Every column is needed in full, because each sampled row reads from all of them. For a pixel
    // 4 rows and 3 columns from the nearest set one, this pass leaves 16 in that column and the
    // row pass adds 9, giving 25.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[size_t(y)] = grid[size_t(y * w + x)];
        Edt1d(f, d, h, v, z);
        for (int y = 0; y < h; ++y)
            grid[size_t(y * w + x)] = d[size_t(y)];
    }
    for (int y = firstRow; y < h; y += rowStep) {
        for (int x = 0; x < w; ++x)
            f[size_t(x)] = grid[size_t(y * w + x)];
        Edt1d(f, d, w, v, z);
        for (int x = 0; x < w; ++x)
            grid[size_t(y * w + x)] = d[size_t(x)];
    }
    return grid;
}

// A distance field of one glyph at `scale`: rasterised finer, transformed, averaged down.
// stb's own distance fields skip the cubic curves of OpenType outlines, so they are not used.
std::vector<uint8_t> GlyphField(const stbtt_fontinfo* info, float scale, int cp, int* outW,
                                int* outH, int* xoff, int* yoff) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(info, cp, scale, scale, &x0, &y0, &x1, &y1);
    *outW = *outH = 0;
    // A glyph without an outline, such as the space, yields no pixels and size 0 x 0; Bake still
    // keeps its advance.
    if (x1 <= x0 || y1 <= y0)
        return {};
    // A 10 x 14 box becomes 20 x 24 baked pixels with the padding, and 60 x 72 fine ones.
    const int w = x1 - x0 + 2 * kPadding, h = y1 - y0 + 2 * kPadding;
    const int hw = w * kOversample, hh = h * kOversample;
    std::vector<uint8_t> hi(size_t(hw) * size_t(hh), 0);
    const int pad = kPadding * kOversample;
    const float hs = scale * float(kOversample);
    // Drawn inset by pad on each side, with hw as the row stride, so the field has an empty margin
    // to fall off in.
    stbtt_MakeCodepointBitmapSubpixel(info, hi.data() + pad * hw + pad, hw - 2 * pad, hh - 2 * pad,
                                      hw, hs, hs, 0.0f, 0.0f, cp);
    std::vector<uint8_t> in(hi.size()), out(hi.size());
    for (size_t i = 0; i < hi.size(); ++i) {
        // Each transform is zero on its own side of the outline, so both masks are needed to get a
        // signed distance.
        in[i] = hi[i] >= 128;
        out[i] = !in[i];
    }
    // Only the centre row of each fine block is sampled below.
    const std::vector<float> toInside = Edt2d(in, hw, hh, kOversample / 2, kOversample);
    const std::vector<float> toOutside = Edt2d(out, hw, hh, kOversample / 2, kOversample);
    std::vector<uint8_t> field(size_t(w) * size_t(h));
    const float reach = float(kPadding * kOversample);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sample the centre of the fine block.
            const int sx = x * kOversample + kOversample / 2,
                      sy = y * kOversample + kOversample / 2;
            const size_t i = size_t(sy * hw + sx);
            const float dist = std::sqrt(toInside[i]) - std::sqrt(toOutside[i]);  // <0 inside
            // The outline maps to 0.5 and the field reaches 0 at 15 fine pixels outside. One baked
            // pixel outside is a distance of 3, so 0.5 - 0.1 = 0.4, stored as 102; the same
            // distance inside gives 0.6, stored as 153.
            const float value = 0.5f - 0.5f * dist / reach;
            field[size_t(y * w + x)] = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    *outW = w;
    *outH = h;
    *xoff = x0 - kPadding;
    *yoff = y0 - kPadding;
    return field;
}

stbtt_fontinfo* Info(void* p) {
    return static_cast<stbtt_fontinfo*>(p);
}

}  // namespace

Font::Font() : info_(new stbtt_fontinfo{}) {}

Font::~Font() {
    // The cast restores the type the constructor allocated, which delete needs.
    delete Info(info_);
}

// Decodes the UTF-8 character at i and moves i past it. The caller must pass i < s.size(). Each
// path advances i by at least one byte, so a loop over damaged text still ends, and malformed
// input yields U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = byte(i);
    // The high bits of the first byte tell how many continuation bytes follow; -1 marks a byte
    // that cannot start a character.
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra < 0) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits. For the bytes C3 A9, extra is 1, C3 & 1F leaves 3, and the
    // loop makes (3 << 6) | 29 = E9, all in hex.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    if (i + size_t(extra) >= s.size()) {  // cut short at the end
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t cc = byte(i + size_t(k));
        if ((cc & 0xC0) != 0x80) {
            // Stops on the offending byte rather than after it, so it gets read as the start of
            // the next character.
            i += size_t(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

bool Font::Load(const std::string& path, float bakePixelHeight,
                const std::filesystem::path& cacheFolder) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RB_LOG_ERROR("font: cannot open {}", path);
        return false;
    }
    // The bytes stay in the font for its lifetime: stb_truetype keeps a pointer into them, and
    // both Bake and Kerning read through it.
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo* info = Info(info_);
    const int offset = stbtt_GetFontOffsetForIndex(file_.data(), 0);
    if (file_.empty() || offset < 0 || !stbtt_InitFont(info, file_.data(), offset)) {
        RB_LOG_ERROR("font: {} is not a font stb_truetype can read", path);
        file_.clear();
        return false;
    }
    path_ = path;
    bakeSize_ = bakePixelHeight;
    scale_ = stbtt_ScaleForPixelHeight(info, bakePixelHeight);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
    ascent_ = float(asc) * scale_;
    // stb reports the descent as a negative number below the baseline; here it is stored positive.
    // At this scale ascent_ and descent_ add up to bakePixelHeight, apart from rounding.
    descent_ = float(-desc) * scale_;
    fromCache_ = false;
    const std::filesystem::path& shipped = ShippedFolder();
    // With no folder to look in or write to, the key would serve nothing, so hashing is skipped.
    if (cacheFolder.empty() && shipped.empty()) {
        Bake();
        return true;
    }
    // The font's own bytes and the bake settings name the atlas: a changed font file or
    // size never reads a stale one.
    uint64_t key = Fnv1a(file_.data(), file_.size());
    const float settings[] = {bakePixelHeight, float(kPadding), float(kOversample), 1.0f};
    key = Fnv1a(settings, sizeof(settings), key);
    // The pictogram list decides which glyphs are baked, so it belongs in the key too. Each hash
    // continues from the previous one.
    key = Fnv1a(ui::icons::kAll, sizeof(ui::icons::kAll), key);
    char name[32];
    std::snprintf(name, sizeof(name), "font-%016llx.bin", static_cast<unsigned long long>(key));
    if (!cacheFolder.empty() && ReadCache(cacheFolder / name, key)) {
        fromCache_ = true;
        return true;
    }
    // This folder is only read: a hit here is not copied to cacheFolder, and a fresh bake is
    // written to cacheFolder alone.
    if (!shipped.empty() && ReadCache(shipped / name, key)) {
        fromCache_ = true;
        return true;
    }
    Bake();
    if (!cacheFolder.empty())
        WriteCache(cacheFolder / name, key);
    return true;
}

void Font::SetShippedAtlasFolder(const std::filesystem::path& folder) {
    ShippedFolder() = folder;
}

namespace {

constexpr char kFontMagic[8] = {'R', 'B', 'F', 'O', 'N', 'T', '1', '\n'};
// Written to disk as raw memory, so the field layout is the file format. Nothing in the key
// depends on it, which means a layout change needs a new magic. The explicit pad puts checksum at
// byte 32 without hidden padding.
struct CacheHeader {
    char magic[8];
    uint64_t key;
    int32_t width, height;
    uint32_t glyphs;
    uint32_t pad = 0;
    uint64_t checksum;  // of everything after the header
};
// Copied with memcpy both ways, so Glyph must stay trivially copyable.
struct CachedGlyph {
    uint32_t cp;
    Glyph glyph;
};

}  // namespace

// A missing file is the normal first run and returns false silently; one that fails a check is
// logged. The font's own data is touched only after every check has passed, and a false result
// leads Load on to the next source.
bool Font::ReadCache(const std::filesystem::path& file, uint64_t key) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return false;
    std::string bytes, error;
    CacheHeader h{};
    const auto damaged = [&] {
        RB_LOG_WARN("font: cached atlas {} is damaged; baking it again", file.string());
        return false;
    };
    if (!ReadFileCapped(file, 64u << 20, false, bytes, error) || bytes.size() < sizeof(h))
        return damaged();
    std::memcpy(&h, bytes.data(), sizeof(h));
    const size_t body = bytes.size() - sizeof(h);
    // The order matters: the dimensions are bounded before they are multiplied, and the body
    // length must match exactly, so the copies below stay within bytes. The checksum comes last
    // because it reads the whole body.
    if (std::memcmp(h.magic, kFontMagic, sizeof(kFontMagic)) != 0 || h.key != key || h.width <= 0 ||
        h.height <= 0 || h.width > 8192 || h.height > 8192 ||
        body != size_t(h.glyphs) * sizeof(CachedGlyph) + size_t(h.width) * size_t(h.height) ||
        Fnv1a(bytes.data() + sizeof(h), body) != h.checksum)
        return damaged();
    const char* at = bytes.data() + sizeof(h);
    glyphs_.clear();
    for (uint32_t i = 0; i < h.glyphs; ++i, at += sizeof(CachedGlyph)) {
        CachedGlyph g;
        // Copied out because at need not be aligned for a CachedGlyph.
        std::memcpy(&g, at, sizeof(g));
        glyphs_[g.cp] = g.glyph;
    }
    atlasW_ = h.width;
    atlasH_ = h.height;
    // The loop has left at on the first pixel, just behind the glyph records.
    atlas_.assign(at, at + size_t(h.width) * size_t(h.height));
    return true;
}

void Font::WriteCache(const std::filesystem::path& file, uint64_t key) const {
    CacheHeader h{};
    std::memcpy(h.magic, kFontMagic, sizeof(kFontMagic));
    h.key = key;
    h.width = atlasW_;
    h.height = atlasH_;
    h.glyphs = uint32_t(glyphs_.size());
    // Room for the header comes first and is filled in at the end, since the checksum covers the
    // glyphs and pixels appended after it.
    std::string bytes(sizeof(h), '\0');
    for (const auto& [cp, glyph] : glyphs_) {
        const CachedGlyph g{cp, glyph};
        bytes.append(reinterpret_cast<const char*>(&g), sizeof(g));
    }
    bytes.append(reinterpret_cast<const char*>(atlas_.data()), atlas_.size());
    h.checksum = Fnv1a(bytes.data() + sizeof(h), bytes.size() - sizeof(h));
    std::memcpy(bytes.data(), &h, sizeof(h));
    std::error_code ec;
    // The error code is not examined: if the folder is unusable, ReplaceFile fails and is logged.
    // The baked atlas in memory is unaffected.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (!ReplaceFile(file, bytes, &error))
        RB_LOG_WARN("font: cannot keep the baked atlas: {}", error);
}

void Font::Bake() {
    stbtt_fontinfo* info = Info(info_);
    std::vector<uint32_t> codepoints;
    for (uint32_t c = 32; c < 127; ++c)
        codepoints.push_back(c);
    for (uint32_t c = 160; c < 256; ++c)
        codepoints.push_back(c);
    // The UI's pictograms, in the fonts that have them (the icon font).
    for (uint32_t c : ui::icons::kAll)
        codepoints.push_back(c);

    // Shelf packing into a fixed-width atlas that grows in height as needed.
    atlasW_ = 1024;
    struct Baked {
        uint32_t cp;
        int w, h, xoff, yoff;
        std::vector<uint8_t> pixels;
        int advance;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : codepoints) {
        // Index 0 means the font lacks the character. Skipping it lets Find fall back to '?',
        // while the space is kept regardless.
        if (cp != 32 && stbtt_FindGlyphIndex(info, int(cp)) == 0)
            continue;
        Baked b{cp, 0, 0, 0, 0, {}, 0};
        int lsb = 0;
        stbtt_GetCodepointHMetrics(info, int(cp), &b.advance, &lsb);
        b.pixels = GlyphField(info, scale_, int(cp), &b.w, &b.h, &b.xoff, &b.yoff);
        baked.push_back(std::move(b));
    }
    // Places are assigned before any pixel is copied, because the atlas height is known only once
    // every glyph has one. The one-pixel gaps keep neighbours from bleeding into each other when
    // the texture is filtered.
    int x = 1, y = 1, shelf = 0;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    for (const Baked& b : baked) {
        // At x = 1000 a glyph 30 wide would need 1031 > 1024, so it opens a new shelf; from y = 1
        // with a shelf 40 high, that is y = 42.
        if (x + b.w + 1 > atlasW_) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        places.push_back({x, y});
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    atlasH_ = 1;
    // The height is the smallest power of two that fits: 300 rows needed give 512.
    while (atlasH_ < y + shelf + 1)
        atlasH_ *= 2;
    atlas_.assign(size_t(atlasW_) * size_t(atlasH_), 0);
    glyphs_.clear();
    for (size_t i = 0; i < baked.size(); ++i) {
        const Baked& b = baked[i];
        const Place& p = places[i];
        for (int row = 0; row < b.h; ++row)
            std::copy(b.pixels.begin() + row * b.w, b.pixels.begin() + (row + 1) * b.w,
                      atlas_.begin() + (p.y + row) * atlasW_ + p.x);
        Glyph g;
        g.advance = float(b.advance) * scale_;
        g.size = {float(b.w), float(b.h)};
        // stb's yoff is the top edge below the baseline (y down); ours is the bottom, y up.
        g.offset = {float(b.xoff), -float(b.yoff + b.h)};
        // Atlas rows are uploaded top row first at v = 0.
        g.uvMin = {float(p.x) / float(atlasW_), float(p.y + b.h) / float(atlasH_)};
        // uvMin belongs to the bottom left of the glyph and uvMax to the top right, so v is larger
        // in uvMin.
        g.uvMax = {float(p.x + b.w) / float(atlasW_), float(p.y) / float(atlasH_)};
        glyphs_[b.cp] = g;
    }
}

// Returns null only when the font has no '?' either, which includes a font that was never loaded.
const Glyph* Font::Find(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it == glyphs_.end())
        it = glyphs_.find('?');
    return it == glyphs_.end() ? nullptr : &it->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    if (file_.empty())
        return 0.0f;
    return float(stbtt_GetCodepointKernAdvance(Info(info_), int(left), int(right))) * scale_;
}

float Font::MeasureWidth(std::string_view utf8, float pixelHeight) const {
    if (bakeSize_ <= 0.0f)
        return 0.0f;
    float w = 0.0f;
    // 0 means no left neighbour, so the first glyph gets no kerning. Later pairs use the
    // codepoints from the text, even where Find has substituted '?'.
    uint32_t prev = 0;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodepoint(utf8, i);
        if (const Glyph* g = Find(cp))
            w += g->advance + (prev ? Kerning(prev, cp) : 0.0f);
        prev = cp;
    }
    // A width of 100 from a 42-pixel bake becomes 50 at a height of 21.
    return w * pixelHeight / bakeSize_;
}

// The map owns the fonts until the program ends, so callers must not delete the result. A failed
// load is stored as null, so a bad path is tried and logged once. cacheFolder counts only in the
// first call for a path.
const Font* Font::Shared(const std::string& path, const std::filesystem::path& cacheFolder) {
    static std::unordered_map<std::string, std::unique_ptr<Font>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        auto font = std::make_unique<Font>();
        if (path.empty() || !font->Load(path, 42.0f, cacheFolder))
            font.reset();
        it = cache.emplace(path, std::move(font)).first;
    }
    return it->second.get();
}

// The first existing path in list order wins. Title and Text fall through to the fallback list,
// but Icons returns empty instead of taking a text font in place of the icon font. An empty result
// passed to Shared gives null.
std::string FindFontFile(FontRole role) {
    const char* title[] = {"/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf",
                           "/usr/share/fonts/truetype/bebas-neue/BebasNeue-Regular.ttf",
                           "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"};
    const char* text[] = {"/usr/share/fonts/truetype/lato/Lato-Bold.ttf",
                          "/usr/share/fonts/truetype/lato/Lato-Regular.ttf"};
    const char* fallback[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    std::error_code ec;
    if (role == FontRole::Icons) {
        // The build copies the icon font beside the game; a system copy serves a bare run.
        for (const std::string& p :
             {AssetPath("fonts/icons.ttf"),
              std::string("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf")})
            if (std::filesystem::exists(p, ec))
                return p;
        return {};
    }
    if (role == FontRole::Title)
        for (const char* p : title)
            if (std::filesystem::exists(p, ec))
                return p;
    if (role == FontRole::Text)
        for (const char* p : text)
            if (std::filesystem::exists(p, ec))
                return p;
    for (const char* p : fallback)
        if (std::filesystem::exists(p, ec))
            return p;
    return {};
}

}  // namespace engine
