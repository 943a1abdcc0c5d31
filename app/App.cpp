#include "app/App.h"

#include "engine/core/Engine.h"

#include <cstdio>

namespace app {

int Main(int, char**) {
    engine::Engine::Get().Reset(1);
    std::puts("ringbrawl");
    return 0;
}

}  // namespace app
