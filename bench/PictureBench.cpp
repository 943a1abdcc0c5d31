// The cost of an icon on the main thread: decoding a downloaded PNG (every check on) and
// encoding it for the cache, at the shipped icons' size and at the size cap.
#include "engine/render/Picture.h"

#include <benchmark/benchmark.h>

namespace {

std::string IconPng(int size) {
    engine::Picture p;
    p.width = p.height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            p.rgba.insert(p.rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
    std::string png, error;
    engine::EncodePng(p, png, error);
    return png;
}

void BM_PictureDecodePng(benchmark::State& state) {
    const std::string png = IconPng(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::Picture out;
        std::string error;
        benchmark::DoNotOptimize(engine::DecodePng(png, {}, out, error));
    }
}
BENCHMARK(BM_PictureDecodePng)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_PictureEncodePng(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    engine::Picture p;
    std::string error;
    engine::DecodePng(IconPng(size), {}, p, error);
    for (auto _ : state) {
        std::string png;
        benchmark::DoNotOptimize(engine::EncodePng(p, png, error));
    }
}
BENCHMARK(BM_PictureEncodePng)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
