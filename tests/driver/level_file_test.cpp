/*
 * Checks that the driver finds the levels in an input text or file and reports the right number,
 * byte position, map text, width and parse status for them. A test loads its input first, then
 * calls open_first_level, and on success steps on with advance_level while next_level_pos is not
 * negative. Results come back through globals of the driver and board namespaces, so the tests
 * share state and each loads its own input before opening a level. walk_levels copies those
 * globals into Entry records, which can then be compared after the walk has moved on.
 */
#include "driver/level_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/parser.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

namespace {

struct Entry {
    int32_t number;
    // Byte offset of the level's first map line in the loaded input, counted from 0.
    int64_t pos;
    int32_t status;
    int32_t width;
    // A copy, because the shared map text buffer holds another level after the next advance.
    std::string map;
};

// Walks the level sequence the way the driver does and records every level.
std::vector<Entry> walk_levels() {
    std::vector<Entry> out;
    if (!driver::open_first_level()) return out;
    for (;;) {
        out.push_back({driver::level_number, driver::current_level_pos, driver::parse_status,
                       lv.board_width,
                       std::string(board::level_map_text, board::level_map_length)});
        // Must be tested before advancing: with no level left advance_level changes nothing, so
        // the loop would record the last level forever.
        if (driver::next_level_pos < 0) break;
        driver::advance_level();
    }
    return out;
}

std::vector<Entry> walk_text(const std::string& text) {
    driver::load_input_text(text.data(), text.size());
    return walk_levels();
}

// A closed one-box level of the given width; its map text ends in '\n'.
std::string level(int width) {
    // The width must be at least 5, since width - 5 becomes an unsigned count of spaces. Width 7
    // gives the middle row "#@$.  #".
    return std::string(width, '#') + "\n#@$." + std::string(width - 5, ' ') + "#\n" +
           std::string(width, '#') + "\n";
}

// Expects bare '\n' line ends; a text that already has CR LF would come out with CR CR LF.
std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

}  // namespace

// The block with two '@' is not a level and takes no number, so the level after it is number 2.
// The first level starts at byte 6, right after "Title\n".
TEST(LevelFile, TextAroundAndBetweenLevels) {
    const std::string a = level(5);
    const std::string b = level(7);
    const std::string two_players = "#######\n#@$.$@#\n#  .  #\n#######\n";
    const std::string text =
        "Title\n" + a + "\nComment line\n" + two_players + "Author\n" + b + "closing words";
    const std::vector<Entry> got = walk_text(text);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].number, 1);
    EXPECT_EQ(got[0].pos, int64_t(text.find(a)));
    EXPECT_EQ(got[0].map, a);
    EXPECT_EQ(got[0].status, 1);
    EXPECT_EQ(got[1].number, 2);
    EXPECT_EQ(got[1].pos, int64_t(text.rfind(b)));
    EXPECT_EQ(got[1].map, b);
    EXPECT_EQ(got[1].width, 7);
}

TEST(LevelFile, LongTextBeforeAndBetweenLevels) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string comment(20000, 'c');
    const std::string intro(12000, 'i');
    const std::vector<Case> cases = {
        {"20000-byte comment between", level(5) + comment + "\n" + level(8)},
        {"12000-byte introduction", intro + "\n" + level(5) + "\n" + level(8)},
        {"both, CR LF", with_crlf(intro + "\n" + level(5) + comment + "\n" + level(8))},
    };
    for (const Case& c : cases) {
        const std::vector<Entry> got = walk_text(c.text);
        ASSERT_EQ(got.size(), 2u) << c.name;
        EXPECT_EQ(got[0].width, 5) << c.name;
        EXPECT_EQ(got[1].width, 8) << c.name;
        EXPECT_EQ(got[1].number, 2) << c.name;
        EXPECT_EQ(got[1].status, 1) << c.name;
        // In the CR LF case too the map text is expected with plain '\n' line ends, so the
        // parser's copy differs from the input bytes there.
        EXPECT_EQ(got[1].map, level(8)) << c.name;
    }
}

TEST(LevelFile, ManyLevelsFoundInOrder) {
    // About 100 KB, several times what a fixed read window of 12 KB would hold.
    std::string text;
    std::vector<int64_t> starts;
    for (int k = 0; k < 1200; ++k) {
        text += "Level " + std::to_string(k + 1) + "\n";
        // Taken after the title and before the map, so it is the offset of the first wall: 8 for
        // the first level, after "Level 1\n".
        starts.push_back(int64_t(text.size()));
        text += level(5 + k % 20);
        if (k % 7 == 0) text += std::string(300, '-') + " comment\n";
        text += "\n";
    }
    const std::vector<Entry> got = walk_text(text);
    ASSERT_EQ(got.size(), starts.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].number, int32_t(k + 1));
        EXPECT_EQ(got[k].pos, starts[k]);
        EXPECT_EQ(got[k].width, int32_t(5 + k % 20));
    }
}

// Covers empty input, plain text, a block of two map lines, and a map whose lines each start with
// a tab. A three-line block open at the bottom is treated differently:
// FullParseReadsTheLinesTheScanChecked expects it to be found and then judged invalid.
TEST(LevelFile, NoLevel) {
    for (const std::string& text :
         {std::string(""), std::string("only text\nand more text\n"), std::string("#####\n#@$.#\n"),
          std::string("\t#####\n\t#@$.#\n\t#####\n")}) {
        driver::load_input_text(text.data(), text.size());
        EXPECT_FALSE(driver::open_first_level());
        EXPECT_EQ(driver::find_next_level(0), -1);
    }
}

// A refused level still opens, with status 4 and its whole map text, and the walk goes on past it.
TEST(LevelFile, LevelRefusedInFullModeIsStillNumbered) {
    const std::vector<Entry> got = walk_text(level(51) + "\n" + level(6));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, 4);
    EXPECT_EQ(got[0].map, level(51));
    EXPECT_EQ(got[1].number, 2);
    EXPECT_EQ(got[1].status, 1);
}

TEST(LevelFile, LookAheadLeavesTheCurrentLevel) {
    const std::string text = level(9) + "\n" + level(5);
    driver::load_input_text(text.data(), text.size());
    ASSERT_TRUE(driver::open_first_level());
    // The next level is already located here, at byte 31 (three lines of 10 bytes and an empty
    // line), while board and map text must still be those of the first.
    EXPECT_GT(driver::next_level_pos, 0);
    EXPECT_EQ(lv.board_width, 9);
    // Built without the length, so this also checks that the map text ends in a NUL right after
    // its last line.
    EXPECT_EQ(std::string(board::level_map_text), level(9));
    driver::advance_level();
    EXPECT_EQ(driver::level_number, 2);
    EXPECT_EQ(driver::next_level_pos, -1);
    driver::advance_level();  // no level left: nothing changes
    EXPECT_EQ(driver::level_number, 2);
    EXPECT_EQ(lv.board_width, 5);
}

TEST(LevelFile, VerticalTabsAndCrLfLineEnds) {
    // CR LF is one line end wherever vertical tabs stand; a vertical tab ends a
    // line of its own.
    const std::string levels = with_crlf(level(5) + "\n" + level(6));
    const std::string one = "######\r\n#@$. #\r\n######\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<int32_t> widths;
    } cases[] = {
        {"tab inside a title line", "Title\vx\r\n\r\n" + one, {6}},
        {"tab ending a title line", "Title\v\r\n" + levels, {5, 6}},
        {"tab far into the file", levels + std::string(12000, ' ') + "\v", {5, 6}},
        {"tabs as the only line ends", "#####\v#@$.#\v#####\v", {5}},
        {"tab line end inside a level", "#####\v#@$.#\r\n#####\r\n", {5}},
    };
    for (const Case& c : cases) {
        const std::vector<Entry> got = walk_text(c.text);
        // Stops the test on a wrong count, since the loop below indexes the expected widths by the
        // levels found.
        ASSERT_EQ(got.size(), c.widths.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].status, board::STATUS_OK) << c.name;
            EXPECT_EQ(got[i].width, c.widths[i]) << c.name;
        }
    }
}

TEST(LevelFile, FullParseReadsTheLinesTheScanChecked) {
    // Scan and full parse split the text alike: here both read on past the
    // CR LF into a second player, so the block is no level at all.
    const std::string text = "a\vb\n#####\n#@$.#\n#   #\r\n#@  #\n#####\n";
    driver::load_input_text(text.data(), text.size());
    EXPECT_FALSE(driver::open_first_level());
    // A line of text after the third map line ends the block there for both.
    const std::string split = "a\vb\n#####\n#@$.#\n#   #\r\nx\n#@  #\n#####\n";
    driver::load_input_text(split.data(), split.size());
    ASSERT_TRUE(driver::open_first_level());
    EXPECT_EQ(driver::parse_status, board::STATUS_INVALID);  // open at the bottom
    // The third line ended in CR LF in the input but is stored with '\n', and the "x" line is not
    // part of the map.
    EXPECT_EQ(std::string(board::level_map_text, board::level_map_length),
              "#####\n#@$.#\n#   #\n");
}

TEST(LevelFile, ReadsFixtureFile) {
    ASSERT_EQ(driver::load_input_file(BX_SOURCE_DIR "/tests/fixtures/levels/three_levels.txt"), 1);
    const std::vector<Entry> got = walk_levels();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].width, 5);
    EXPECT_EQ(got[1].width, 8);
    // Leading spaces are kept. This first row is 7 characters long while the board is 8 wide, so
    // the width is not taken from the first row.
    EXPECT_EQ(got[1].map.substr(0, 8), "  #####\n");
    EXPECT_EQ(got[2].number, 3);
    EXPECT_EQ(got[2].map, "######\n#@$ .#\n######\n");
}

TEST(LevelFile, LargeFileIsReadWhole) {
    std::string text(30000, 'x');
    text += '\n';
    text += level(6);
    const std::string path = BX_BINARY_DIR "/level_file_test_large.txt";
    // Binary mode keeps the bytes as built, so the level starts at 30000 + 1 = 30001 on any
    // platform.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    ASSERT_EQ(driver::load_input_file(path.c_str()), 1);
    const std::vector<Entry> got = walk_levels();
    // Removed before the checks below, so a failing one does not leave the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pos, 30001);
    EXPECT_EQ(got[0].width, 6);
}

TEST(LevelFile, UnreadableInputGivesNoLevel) {
    const std::string level_text = level(5);
    for (const char* path : {BX_SOURCE_DIR "/tests/fixtures/levels/no_such_file.txt",
                             BX_SOURCE_DIR "/tests/fixtures/levels"}) {
        // A good level is loaded before each failing read, so the test also shows that a failed
        // load does not leave the earlier input to be opened. The paths are a missing file and a
        // directory; on POSIX systems opening a directory for reading can succeed, with the error
        // coming at the read.
        driver::load_input_text(level_text.data(), level_text.size());
        EXPECT_EQ(driver::load_input_file(path), 0) << path;
        EXPECT_FALSE(driver::open_first_level()) << path;
    }
}
