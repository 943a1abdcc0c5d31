// The recording file: what is written reads back the same, and every kind of bad file is
// refused with one line that says what is wrong with it.
#include "app/Recording.h"

#include "common/SceneFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Kind = engine::InputEvent::Kind;

// GoogleTest builds a new fixture object for each test, so each gets its own folder and names like
// good.jsonl cannot clash between tests.
class RecordingTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

    /// A small sound recording: a header, inputs of every kind, a hash, a result, the end.
    std::string WriteGood(const std::string& name) {
        app::RecordingHeader h;
        h.game = "1.0.0";
        h.seed = 42;
        // The hash and the part names come from the running build, because the reader compares
        // them with its own; fixed text here would be refused as soon as either changed.
        h.editorData = app::EditorDataHash();
        h.parts = app::FightPartNames();
        h.screen = {1280, 720};
        h.run.mode = "window";
        h.run.scene = "fight";
        // One saved row of each type: int, float and string. The quotes in the string, like the
        // newline in the file text below, come back right only if the writer escapes them.
        h.prefs = {{"Level", int32_t{4}}, {"Money", 12.5f}, {"Skin", std::string("red \"x\"")}};
        h.files = {{"nuvra-consent", "accepted\n"}};
        app::RecordingWriter w;
        std::string error;
        EXPECT_TRUE(w.Open(Path(name), h, error)) << error;
        engine::InputEvent press{Kind::Press, 1, {812.5f, 300.25f}};
        // Values that rounding would spoil: printed with six decimals, 1e-7 would read back as 0.
        engine::InputEvent drag{Kind::Drag, 1, {0.1f, 1e-7f}};
        engine::InputEvent release{Kind::Release, 1, {820.0f, 301.0f}};
        engine::InputEvent key{Kind::KeyDown};
        // The event holds a key number but the file holds a name: this one is written as
        // ["key","J",1], which a bad-file case below relies on.
        key.key = 9;  // J
        engine::InputEvent resize{Kind::Resize};
        resize.screen = {800.0f, 600.0f};
        // Six events in one frame; the reading test finds them by index, so their order matters.
        w.Inputs(3, {press, drag, release, key, engine::InputEvent{Kind::KeysReleased}, resize});
        w.Inputs(7, {engine::InputEvent{Kind::Pause}, engine::InputEvent{Kind::Resume}});
        // Fills all 64 bits of the fourth part, to catch a hash squeezed through a narrower
        // number. The first part, 1, is written as sixteen digits, 0000000000000001.
        w.Hash(60, game::FightHash{1, 2, 3, 0xffffffffffffffffull, 5, 6, 7});
        w.Result(61, "{\"level\":4,\"outcome\":\"won\"}");
        w.End(61);
        return Path(name);
    }

    std::string Slurp(const std::string& path) const {
        // Binary mode keeps the bytes as they are on disk, since the tests cut the text at byte
        // positions.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Write(const std::string& name, const std::string& text) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anyone reads it.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

    testing_support::TempDir dir_;
};

TEST_F(RecordingTest, WhatIsWrittenReadsBackTheSame) {
    std::string error;
    const auto rec = app::ReadRecording(WriteGood("good.jsonl"), app::EditorDataHash(), error);
    ASSERT_TRUE(rec) << error;
    EXPECT_EQ(rec->header.seed, 42u);
    EXPECT_EQ(rec->header.screen, glm::ivec2(1280, 720));
    EXPECT_EQ(rec->header.run.scene, "fight");
    ASSERT_EQ(rec->header.prefs.size(), 3u);
    EXPECT_EQ(std::get<float>(rec->header.prefs[1].second), 12.5f);
    EXPECT_EQ(std::get<std::string>(rec->header.prefs[2].second), "red \"x\"");
    EXPECT_EQ(rec->header.files.at(0).second, "accepted\n");
    const auto& in = rec->inputs.at(3);
    ASSERT_EQ(in.size(), 6u);
    EXPECT_EQ(in[0].kind, Kind::Press);
    EXPECT_EQ(in[0].pointerId, 1);
    EXPECT_EQ(in[0].screen, glm::vec2(812.5f, 300.25f));
    EXPECT_EQ(in[1].screen, glm::vec2(0.1f, 1e-7f));  // floats come back to the last bit
    EXPECT_EQ(in[3].kind, Kind::KeyDown);
    EXPECT_EQ(in[3].key, 9);
    EXPECT_EQ(in[5].screen, glm::vec2(800.0f, 600.0f));
    EXPECT_EQ(rec->inputs.at(7).size(), 2u);
    EXPECT_EQ(rec->hashes.at(60)[3], 0xffffffffffffffffull);
    EXPECT_EQ(rec->results.at(61), "{\"level\":4,\"outcome\":\"won\"}");
    EXPECT_TRUE(rec->ended);
    EXPECT_EQ(rec->lastFrame, 61);
}

TEST_F(RecordingTest, ARecordingWhoseRunDiedReplaysToItsLastFrame) {
    std::string text = Slurp(WriteGood("good.jsonl"));
    // Removes the end line from its first byte, so the file still stops after a whole line. That
    // is accepted as a run that died, whereas a file cut inside a line is refused as truncated.
    text.erase(text.rfind("{\"f\":61,\"end\""));
    std::string error;
    const auto rec = app::ReadRecording(Write("died.jsonl", text), app::EditorDataHash(), error);
    ASSERT_TRUE(rec) << error;
    EXPECT_FALSE(rec->ended);
    // With the end line gone, 61 comes from the result line, the last one left.
    EXPECT_EQ(rec->lastFrame, 61);
}

TEST_F(RecordingTest, BadFilesAreRefusedInOneLineThatSaysWhy) {
    const std::string good = Slurp(WriteGood("good.jsonl"));
    const size_t headerEnd = good.find('\n') + 1;
    const std::string header = good.substr(0, headerEnd);
    // Changes the first match only. A pattern that is no longer in the file fails the test here,
    // so a case cannot quietly run on the undamaged text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Each row spoils one thing and names a piece of the message it must cause. The foreign bytes
    // need the explicit length 11, or the string would stop at the first zero byte. Dropping 7
    // bytes cuts inside the end line, while the garbled line and the half header keep their
    // newline and so count as damaged, not truncated. Frame 7 becomes 2, which is behind the frame
    // 3 before it.
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"foreign JSON", "{\"hello\":1}\n", "is not a Ringbrawl recording"},
        {"foreign bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "is not a Ringbrawl"},
        {"newer version", replaced("\"version\":1", "\"version\":2"), "made by a newer game"},
        {"other editor data", replaced(app::EditorDataHash(), "0123456789abcdef"),
         "recorded with other editor data"},
        {"cut in the header", good.substr(0, headerEnd / 2), "truncated"},
        {"cut in a line", good.substr(0, good.size() - 7), "truncated"},
        {"garbled line", header + "{\"f\":3,\"in\":[[\"press\",1,\n" + good.substr(headerEnd),
         "damaged at line 2"},
        {"unknown input", replaced("[\"pause\"]", "[\"fly\",3]"), "an input this game"},
        {"key of no name", replaced("[\"key\",\"J\",1]", "[\"key\",\"Hyper\",1]"), "damaged"},
        {"frames backwards", replaced("{\"f\":7,", "{\"f\":2,"), "out of order"},
        {"hash of other parts", replaced("\"parts\":[\"fighters\",", "\"parts\":["),
         "other state parts"},
        {"short hash", replaced("\"0000000000000001\"", "\"1\""), "16 hex digits"},
        {"saved row of the wrong kind",
         replaced("[\"Level\",\"int\",4]", "[\"Level\",\"int\",\"4\"]"), "does not hold a int"},
        {"path in a file name", replaced("\"nuvra-consent\"", "\"../../.bashrc\""),
         "not a plain name"},
        {"line after the end", good + "{\"f\":62,\"in\":[]}\n", "follows the end"},
        {"header only half there", header.substr(0, 60) + "\n", "damaged at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new string for each case, so a message left by the one before cannot satisfy the
        // checks.
        std::string error;
        // Opening the stream for writing empties the file, so every case can reuse the same name.
        EXPECT_FALSE(app::ReadRecording(Write("bad.jsonl", c.text), app::EditorDataHash(), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    // Nothing wrote this name into the folder, so the failure comes from opening the file and not
    // from its contents.
    EXPECT_FALSE(app::ReadRecording(Path("absent.jsonl"), app::EditorDataHash(), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
