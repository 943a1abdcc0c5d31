#include "engine/render/PngWriter.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// The one definition of the writer in the program; static so no other copy can clash.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
// Third-party code: its own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        RB_LOG_ERROR("render: no picture to write to {}", path);
        return false;
    }
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + size_t(c)] = rgba[i * 4 + size_t(c)];
    // Encoded in memory, then written with every step checked: stb's own file writer does
    // not report a full disk (the bytes die in the stdio buffer at fclose).
    std::string png;
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3)) {
        RB_LOG_ERROR("render: cannot encode the picture for {}", path);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = f && std::fflush(f) == 0 && ok;
    const int err = errno;
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok) {
        RB_LOG_ERROR("render: cannot write {}: {}", path, std::strerror(err));
        return false;
    }
    return true;
}

}  // namespace engine
