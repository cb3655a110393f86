// Reading a file the user named: only a regular file of bounded size and without NUL bytes,
// with a reason naming the file otherwise. Nothing here may block: a FIFO is never opened
// for a blocking read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/TextFile.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder of its own, so files from one test cannot be met by another.
class TextFileTest : public ::testing::Test {
protected:
    TextFileTest() {
        // mkdtemp writes the folder's real name over the six X's, so it needs a writable buffer
        // and not a literal.
        std::string pattern = (fs::temp_directory_path() / "curlshot-textfile-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~TextFileTest() override {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the bytes as given, and the temporary stream closes at the end of this
        // statement, so the file is complete when its path is returned.
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }
    fs::path folder;
};

TEST_F(TextFileTest, OnlyABoundedRegularTextFileIsRead) {
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct stat info {};
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    ASSERT_TRUE(S_ISFIFO(info.st_mode)) << "the case must be a FIFO, or the read below could block";
    fs::create_directory(folder / "sub");
    struct Case {
        std::string path;
        std::size_t maxBytes;
        const char* says;  // empty when the file is read
    };
    const Case cases[] = {
        {Write("ok.json", "{\"a\": 1}\n"), 100, ""},
        {Write("exact.txt", "12345"), 5, ""},
        {Write("empty.txt", ""), 5, ""},
        {fifo, 100, "is a FIFO, not a regular file"},
        {(folder / "sub").string(), 100, "is a folder, not a regular file"},
        {"/dev/zero", 100, "is a character device, not a regular file"},
        {Write("big.txt", "123456"), 5, "is larger than 5 bytes"},
        {Write("nul.json", std::string("{\"a\":\n 1\0}", 10)), 100, "holds a NUL byte at line 2, column 3 (byte 9): not a text file"},
        {(folder / "missing.json").string(), 100, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Starts filled, so that a refused read is seen to clear it.
        std::string text = "left over", error;
        const bool read = engine::ReadTextFile(c.path, c.maxBytes, text, error);
        if (*c.says == '\0') {
            EXPECT_TRUE(read) << c.path << ": " << error;
            std::ifstream in(c.path, std::ios::binary);
            EXPECT_EQ(text, std::string(std::istreambuf_iterator<char>(in), {})) << c.path;
            continue;
        }
        EXPECT_FALSE(read) << c.path;
        EXPECT_TRUE(text.empty()) << c.path;
        // Searching backwards from position 0 can match only at the start of the message.
        EXPECT_EQ(error.rfind("'" + c.path + "'", 0), 0u) << "the reason names the file: " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << " gave: " << error;
    }
}

TEST(TextPositionTest, NamesTheLineAndColumnOfAByte) {
    EXPECT_EQ(engine::TextPosition("abc", 1), "line 1, column 1 (byte 1)");
    EXPECT_EQ(engine::TextPosition("ab\ncd\nef", 5), "line 2, column 2 (byte 5)");
    EXPECT_EQ(engine::TextPosition("ab\n", 3), "line 1, column 3 (byte 3)");  // the line's end
    EXPECT_EQ(engine::TextPosition("ab\n", 4), "line 2, column 1 (byte 4)");  // the end of the text
    // A position past the end is pulled back to just after the last byte.
    EXPECT_EQ(engine::TextPosition("ab", 99), "line 1, column 3 (byte 3)");
}

}  // namespace
