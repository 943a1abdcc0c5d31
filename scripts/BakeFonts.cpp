// Run by the build: bakes the atlases of the game's fonts into the folder named on the
// command line, as a first start would into its cache, so a start reads them instead.
#include "engine/render/Font.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ringbrawl_bake_fonts FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int baked = 0;
    for (engine::FontRole role :
         {engine::FontRole::Title, engine::FontRole::Text, engine::FontRole::Icons}) {
        const std::string file = engine::FindFontFile(role);
        // A font the machine lacks is baked at run time, if it has it then.
        if (!file.empty() && engine::Font::Shared(file, folder))
            ++baked;
    }
    std::printf("ringbrawl_bake_fonts: %d atlases in %s\n", baked, folder.string().c_str());
    return 0;
}
