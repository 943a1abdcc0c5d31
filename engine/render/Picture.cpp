/*
 * Turns PNG bytes into RGBA8 pixels and back through libspng. Both directions pass one return code
 * along a chain of library calls, each made only if those before it succeeded, and fill the
 * caller's output only at the end, so a failure leaves it as it was. The context is freed on every
 * path by its unique_ptr.
 */
#include "engine/render/Picture.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace engine {
namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

std::string Reason(int code) {
    return std::string("picture: ") + spng_strerror(code);
}

}  // namespace

bool DecodePng(std::string_view bytes, const PictureLimits& limits, Picture& out,
               std::string& error) {
    // Comes before the decoder is made, so an oversized input costs no parsing.
    if (bytes.size() > limits.maxBytes) {
        error = "picture: larger than " + std::to_string(limits.maxBytes) + " bytes";
        return false;
    }
    Context ctx(spng_ctx_new(0));
    if (!ctx) {
        error = "picture: no decoder";
        return false;
    }
    // The two actions are for critical and ancillary chunks; a bad CRC in either is an error.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_image_limits(ctx.get(), static_cast<uint32_t>(limits.maxWidth),
                          static_cast<uint32_t>(limits.maxHeight));
    // Ancillary chunks (text, profiles) are never needed; keep what they may cost small.
    spng_set_chunk_limits(ctx.get(), limits.maxBytes, limits.maxBytes);
    int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    if (rc == 0)
        rc = spng_get_ihdr(ctx.get(), &ihdr);
    if (rc != 0) {
        error = Reason(rc);
        return false;
    }
    if (ihdr.width > static_cast<uint32_t>(limits.maxWidth) ||
        ihdr.height > static_cast<uint32_t>(limits.maxHeight)) {
        error = "picture: " + std::to_string(ihdr.width) + "x" + std::to_string(ihdr.height) +
                " is over the " + std::to_string(limits.maxWidth) + "x" +
                std::to_string(limits.maxHeight) + " limit";
        return false;
    }
    size_t size = 0;
    // The size follows from the header, so the limits have to be enforced before this allocation:
    // 512 x 512 pixels take 1 MiB.
    rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    std::vector<uint8_t> rgba;
    if (rc == 0) {
        rgba.resize(size);
        // SPNG_DECODE_TRNS applies the tRNS chunk, so transparency stored there reaches the alpha
        // channel.
        rc = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8,
                               SPNG_DECODE_TRNS);
    }
    // The image may end before its chunk does: read on to the end so every CRC is checked
    // and a file cut after its pixels is refused too.
    if (rc == 0)
        rc = spng_decode_chunks(ctx.get());
    if (rc != 0) {
        error = Reason(rc);
        return false;
    }
    out.width = static_cast<int>(ihdr.width);
    out.height = static_cast<int>(ihdr.height);
    out.rgba = std::move(rgba);
    return true;
}

bool EncodePng(const Picture& picture, std::string& out, std::string& error) {
    // Each factor is widened before multiplying, so the product is not limited to int. A 2 x 3
    // picture needs exactly 24 bytes.
    const size_t expected =
        static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4;
    if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != expected) {
        error = "picture: nothing to encode";
        return false;
    }
    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        error = "picture: no encoder";
        return false;
    }
    // Must be set before encoding, or there is no internal buffer for spng_get_png_buffer to hand
    // over.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(picture.width);
    ihdr.height = static_cast<uint32_t>(picture.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0)
        rc = spng_encode_image(ctx.get(), picture.rgba.data(), picture.rgba.size(), SPNG_FMT_PNG,
                               SPNG_ENCODE_FINALIZE);
    size_t length = 0;
    // A null result leaves the reason in rc, whichever call failed.
    void* png = rc == 0 ? spng_get_png_buffer(ctx.get(), &length, &rc) : nullptr;
    if (!png) {
        error = Reason(rc);
        return false;
    }
    out.assign(static_cast<const char*>(png), length);
    // The buffer belongs to the caller once fetched, and the default allocator is malloc, hence
    // free.
    std::free(png);
    return true;
}

}  // namespace engine
