/*
 * Runs the shader layer on a real GL context from a small offscreen window and checks two
 * promises: a linked program is stored on disk and loaded by the next build of the same sources,
 * and a deferred shader is built once. One window serves the whole suite, while each test gets its
 * own temporary cache folder and so starts with nothing stored. The cache counters are shared and
 * keep counting across tests, which is why results are compared with a snapshot taken just before
 * building.
 */
#include "engine/render/gl/Shader.h"

#include "common/SceneFixture.h"
#include "engine/platform/Window.h"
#include "engine/render/gl/GlApi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace {

using engine::gl::programCacheStats;

class ShaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::WindowOptions o;
        o.offscreen = true;
        o.width = 16;
        o.height = 16;
        window_ = engine::Window::Open(o);
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        if (!window_)
            GTEST_SKIP() << "no GL context can be made here";
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats == 0)
            GTEST_SKIP() << "this driver keeps no program binaries";
        engine::gl::SetProgramCacheFolder(dir.path() / "cache");
    }
    // The folder setting lives outside the fixture, so it is reset before `dir` goes away;
    // otherwise later code would still point at this test's folder.
    void TearDown() override { engine::gl::SetProgramCacheFolder({}); }

    // A program that links and whose uniform is found: it really is the program.
    static bool Usable(uint32_t p) {
        GLint linked = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &linked);
        return p != 0 && linked && glGetUniformLocation(p, "tint") >= 0;
    }
    // Uses the same name and sources on each call, so a second call can find what the first one
    // stored. The caller has to delete the returned program.
    static uint32_t Build() {
        const std::string pre = engine::gl::ShaderPreamble(window_->isGles());
        const engine::gl::ShaderStage stages[] = {
            {GL_VERTEX_SHADER, pre + "layout(location = 0) in vec3 p;\n"
                                     "void main() { gl_Position = vec4(p, 1.0); }\n"},
            {GL_FRAGMENT_SHADER, pre + "uniform vec4 tint;\nout vec4 color;\n"
                                       "void main() { color = tint; }\n"}};
        return engine::gl::BuildProgram("cache test", stages, 2);
    }

    static inline std::unique_ptr<engine::Window> window_;
    testing_support::TempDir dir;
};

TEST_F(ShaderTest, ALinkedProgramIsKeptAndLoadedOnTheNextBuild) {
    const auto before = programCacheStats();
    const uint32_t first = Build();
    EXPECT_TRUE(Usable(first));
    EXPECT_EQ(programCacheStats().written, before.written + 1);
    const uint32_t second = Build();
    EXPECT_TRUE(Usable(second));
    EXPECT_EQ(programCacheStats().loaded, before.loaded + 1);
    glDeleteProgram(first);
    glDeleteProgram(second);
}

TEST_F(ShaderTest, ADamagedCacheFileJustRecompiles) {
    // The program name "cache test" given in Build() ends up here as cache_test, so renaming it
    // there means changing this path too.
    const std::filesystem::path file = dir.path() / "cache" / "program-cache_test.bin";
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // Each case has to start from a good file, so it relies on the rebuild in the case before it
    // to have written the file afresh.
    const Case cases[] = {
        {"a flipped byte in the binary", [](std::string& b) { b[b.size() / 2] ^= 0x5A; }},
        {"cut short", [](std::string& b) { b.resize(b.size() - 7); }},
        {"only a header", [](std::string& b) { b.resize(20); }},
        {"another driver's", [](std::string& b) { b[8] ^= 1; }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    glDeleteProgram(Build());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_FALSE(bytes.empty());
        c.damage(bytes);
        // The unnamed stream is closed at the end of this statement, so the damaged bytes are on
        // disk before Build() looks for them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const auto before = programCacheStats();
        const uint32_t p = Build();
        EXPECT_TRUE(Usable(p));
        EXPECT_EQ(programCacheStats().rejected, before.rejected + 1);
        EXPECT_EQ(programCacheStats().written, before.written + 1);  // mended
        glDeleteProgram(p);
        const uint32_t again = Build();
        EXPECT_TRUE(Usable(again));
        // Still measured from the snapshot before both builds: one load in total shows that the
        // damaged file was not counted as loaded and that the rewritten one was.
        EXPECT_EQ(programCacheStats().loaded, before.loaded + 1);
        glDeleteProgram(again);
    }
}

// A start compiles only what its first frame draws: a deferred program is built by its first
// use, or ahead of it by BuildDeferred, and only once either way (a broken one too).
TEST_F(ShaderTest, ADeferredProgramBuildsOnceAtItsFirstUseOrWhenAskedAhead) {
    const bool gles = window_->isGles();
    const char* vs =
        "layout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n";
    const char* fs = "uniform vec4 tint;\nout vec4 color;\nvoid main() { color = tint; }\n";
    const char* broken = "out vec4 color;\nvoid main() { color = nothing; }\n";

    engine::gl::Shader used;
    used.Defer("deferred used", vs, fs, gles);
    EXPECT_TRUE(used.deferred());
    // Asking for the id does not count as a use, so it stays 0 here and the build is left to
    // Uniform().
    EXPECT_EQ(used.id(), 0u);
    EXPECT_GE(used.Uniform("tint"), 0);  // the first use builds it
    EXPECT_TRUE(Usable(used.id()));
    EXPECT_FALSE(used.deferred());
    EXPECT_FALSE(used.BuildDeferred());

    engine::gl::Shader ahead;
    ahead.Defer("deferred ahead", vs, fs, gles);
    EXPECT_TRUE(ahead.BuildDeferred());
    EXPECT_TRUE(Usable(ahead.id()));
    EXPECT_FALSE(ahead.BuildDeferred());

    engine::gl::Shader bad;
    bad.Defer("deferred broken", vs, broken, gles);
    // True means that a build was attempted, not that it worked: the broken source also gives true
    // once, with an id of 0.
    EXPECT_TRUE(bad.BuildDeferred());
    EXPECT_EQ(bad.id(), 0u);
    EXPECT_FALSE(bad.BuildDeferred());  // not compiled again each frame
    bad.Use();
    EXPECT_EQ(bad.id(), 0u);
}

}  // namespace
