/*
 * Feeds level texts to the parser and checks the returned status and the board tables it fills.
 * Small builders make rooms of a chosen width, height, box count or indent, and the tests parse
 * them into one shared level, so a full parse replaces what the previous one left there. A test
 * that compares two parses therefore copies the tables out in between. The capacity of the stored
 * map text is shared as well, so a test that raises it sets it back to 0 before it ends.
 */
#include "board/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/solution.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;

namespace {

// Passes the length along with the pointer, so a NUL inside the text reaches the parser instead of
// ending it. With `full` 0 the text is only checked and `lv` keeps its board; with 1 the tables of
// `lv` are rebuilt.
int parse(const std::string& text, int full) { return parse_level(lv, text.data(), text.size(), full); }

// Joins rows with '\n'.
std::string lines(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

// Surrounds equally long interior rows with a wall ring.
std::string walled(const std::vector<std::string>& inner) {
    // The width comes from the first row alone, so `inner` must hold at least one row, and a row
    // of another length would break the right wall.
    const size_t w = inner[0].size() + 2;
    std::vector<std::string> rows;
    rows.push_back(std::string(w, '#'));
    for (const std::string& r : inner) rows.push_back("#" + r + "#");
    rows.push_back(std::string(w, '#'));
    return lines(rows);
}

// A ten-wide room: an optional top row of ten boxes packed on goals against the
// wall (none of them can ever move), the player, `box_rows` rows of ten boxes
// with free rows between them plus `extra` boxes, and as many goals.
std::string box_room(bool frozen_row, int box_rows, int extra) {
    // Box count is 10 * box_rows + extra, plus 10 with the frozen row: (false, 6, 5) gives 65
    // boxes and (true, 6, 0) gives 70. Each box row has a free row below it, so its boxes can be
    // pushed up or down and count as movable.
    std::vector<std::string> inner;
    if (frozen_row) inner.push_back("**********");
    inner.push_back("@         ");
    for (int i = 0; i < box_rows; ++i) {
        inner.push_back("$$$$$$$$$$");
        inner.push_back("          ");
    }
    if (extra > 0) {
        // `extra` must stay within 0 to 10: above that, 10 - extra turns into a huge unsigned
        // length and the string constructor throws.
        inner.push_back(std::string(extra, '$') + std::string(10 - extra, ' '));
        inner.push_back("          ");
    }
    // Goal rows mirror the box rows one for one, because a level with unequal numbers of boxes and
    // goals is refused before the box limit could show.
    for (int i = 0; i < box_rows; ++i) inner.push_back("..........");
    if (extra > 0) inner.push_back(std::string(extra, '.') + std::string(10 - extra, ' '));
    inner.push_back("          ");
    inner.push_back("          ");
    return walled(inner);
}

// The four characters "#@$." and the closing wall take five columns, so `width` must be at least
// 5; at 51 the middle row holds 46 spaces.
std::string wide_level(int width) {
    return lines({std::string(width, '#'), "#@$." + std::string(width - 5, ' ') + "#",
                  std::string(width, '#')});
}

// Two rows stand at the top and one closes the room, so `height` must be at least 3; for 50 the
// loop adds 47 floor rows.
std::string tall_level(int height) {
    std::vector<std::string> rows = {"#####", "#@$.#"};
    while (int(rows.size()) < height - 1) rows.push_back("#   #");
    rows.push_back("#####");
    return lines(rows);
}

// Puts `margin` floor characters in front of every line.
std::string indented(const std::string& text, int margin, char floor = ' ') {
    // The margin is written when a line's first character arrives, not after a line end, so a text
    // that ends in '\n' gains no stray floor line at its end. An empty line would get the margin
    // too.
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start) out += std::string(margin, floor);
        out += c;
        line_start = c == '\n';
    }
    return out;
}

const std::string SIMPLE = "#####\n#@$.#\n#####\n";

// `text` is a std::string rather than a char pointer so that a case can carry a NUL: that one is
// built with its explicit length of 18.
struct ParseCase {
    const char* name;
    std::string text;
    int full;
    int status;
};

}  // namespace

TEST(Parser, StatusTable) {
    // Many cases come in pairs that differ in one respect and so pin down a single rule. Width 51
    // gives 4 in a full parse but 1 in a check, so the size limit belongs to the full parse. A '$'
    // in a gap of the top wall leaves the level open (6), while a '*' there cannot move, counts as
    // wall and closes the ring (1).
    const std::vector<ParseCase> cases = {
        {"simple", SIMPLE, 1, 1},
        {"simple check", SIMPLE, 0, 1},
        {"empty text", "", 0, 0},
        {"text only", "Title\nnot a level\n", 0, 0},
        {"two map lines", "#####\n#@$.#\n", 1, 0},
        {"width two", "##\n#@\n#$\n#.\n##\n", 1, 0},
        {"no goal", "#####\n#@$ #\n#####\n", 1, 0},
        {"no box", "#####\n#@ .#\n#####\n", 1, 0},
        {"two players", "######\n#@$.@#\n######\n", 0, 0},
        {"player and player on goal", "######\n#@$.+#\n#$   #\n######\n", 0, 0},
        {"no player", "#####\n# $.#\n#####\n", 0, 0},
        {"tab indented", "\t#####\n\t#@$.#\n\t#####\n", 0, 0},
        {"trailing tab", "#####\n#@$.#\t\n#####\n", 0, 0},
        {"floor line ends level", "#####\n#@$.#\n     \n#####\n", 0, 0},
        {"empty line ends level", "#####\n#@$.#\n\n#####\n", 0, 0},
        {"NUL inside a line", std::string("#####\n#@$.#\n##\0##\n", 18), 0, 0},
        {"floor - and _", "######\n#@$.-#\n#_-__#\n######\n", 1, 1},
        {"title and comment around", "Title\n" + SIMPLE + "Comment\n", 1, 1},
        {"no final line end", "#####\n#@$.#\n#####", 1, 1},
        {"width 51 full", wide_level(51), 1, 4},
        {"width 51 check", wide_level(51), 0, 1},
        {"width 50", wide_level(50), 1, 1},
        {"height 51", tall_level(51), 1, 4},
        {"height 50", tall_level(50), 1, 1},
        {"65 movable boxes", box_room(false, 6, 5), 1, 5},
        {"64 movable boxes", box_room(false, 6, 4), 1, 1},
        {"open: gap in ring", "## ####\n#@ $ .#\n#######\n", 1, 6},
        {"open: box in the gap", "##$####\n#@ $..#\n#######\n", 1, 6},
        {"closed: goal box frozen in the gap", "##*####\n#@ $ .#\n#######\n", 1, 1},
        {"open: fill reaches top row", "## ###\n#@ $.#\n######\n", 1, 6},
        {"open: player on border", "#####\n@$. #\n#####\n", 1, 6},
        {"open: short line", "#####\n#@$.\n#####\n", 1, 6},
        {"more boxes than goals", "########\n#@ $ $.#\n#      #\n########\n", 1, 6},
        {"CR LF", "#####\r\n#@$.#\r\n#####\r\n", 1, 1},
        {"VT line ends", "#####\v#@$.#\v#####\v", 1, 1},
        {"CR LF after a VT line", "#####\v#@$.#\r\n#####\r\n", 1, 1},
        {"VT in a title, CR LF after", "Title\v\r\n#####\r\n#@$.#\r\n#####\r\n", 1, 1},
        {"VT inside the title line", "Title\vx\r\n\r\n######\r\n#@$. #\r\n######\r\n", 1, 1},
        {"width 51 indented by 60", indented(wide_level(51), 60), 1, 4},
        {"box in corner", "#####\n#$ .#\n#@  #\n#####\n", 1, 7},
        {"unreachable goal", "######\n#.####\n# @$ #\n######\n", 1, 7},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(parse(c.text, c.full), c.status) << c.name;
    }
}

namespace {

// Snapshot of the parsed board, for comparing two parses.
struct Board {
    // The order of the fields matters: snapshot() fills them by position.
    int32_t w, h, player, boxes, live, solved;
    std::vector<int32_t> flags, obstacles, goals;
    std::string map_text;
};

Board snapshot() {
    Board b{lv.board_width, lv.board_height, lv.player_square, lv.box_count_parsed, lv.live_box_count,
            lv.starts_solved, {}, {}, {}, std::string(level_map_text, level_map_length)};
    // The three tables are copied up to cell_count, as the next full parse overwrites the arrays
    // they come from.
    b.flags.assign(lv.cell_flags, lv.cell_flags + lv.cell_count);
    b.obstacles.assign(lv.obstacle_map, lv.obstacle_map + lv.cell_count);
    b.goals.assign(lv.goal_map, lv.goal_map + lv.cell_count);
    return b;
}

// Leaves out `solved` and `map_text`: an indented level must give the same board although its
// stored text differs. A test that needs those two equal compares them itself.
void expect_same_board(const Board& a, const Board& b) {
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
    EXPECT_EQ(a.player, b.player);
    EXPECT_EQ(a.boxes, b.boxes);
    EXPECT_EQ(a.live, b.live);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.obstacles, b.obstacles);
    EXPECT_EQ(a.goals, b.goals);
}

// Row 0 is indented by two, and rows 0 to 4 are one shorter than the rest, so both kinds of
// outside square occur. It holds 7 boxes and 7 goals, each count including the '*' in row 6.
const std::string ROOM = lines({"  #####", "###   #", "#.@$  #", "### $.#", "#.##$ #", "# # . ##",
                                "#$ *$$.#", "#   .  #", "########"});

}  // namespace

TEST(Parser, BuildsBoardTables) {
    ASSERT_EQ(parse(ROOM, 1), 1);
    EXPECT_EQ(lv.board_width, 8);
    EXPECT_EQ(lv.board_height, 9);
    EXPECT_EQ(lv.cell_count, 72);
    // Squares are numbered row * width + column, so direction 0, one row up, is minus the width.
    EXPECT_EQ(lv.dir_offset[0], -8);
    EXPECT_EQ(lv.player_square, 2 * 8 + 2);
    EXPECT_EQ(lv.start_player_square, lv.player_square);
    EXPECT_EQ(lv.box_count_parsed, 7);
    EXPECT_EQ(lv.live_box_count, 7);
    EXPECT_EQ(lv.starts_solved, 0);
    EXPECT_EQ(lv.cell_flags[lv.player_square], CELL_PLAYER);
    EXPECT_EQ(lv.obstacle_map[lv.player_square], 0);
    const int box_on_goal = 6 * 8 + 3;
    EXPECT_EQ(lv.cell_flags[box_on_goal], CELL_BOX_ON_GOAL);
    EXPECT_EQ(lv.obstacle_map[box_on_goal], MAP_BOX);
    EXPECT_EQ(lv.goal_map[box_on_goal], 1);
    // Leading floor of row 0 lies outside the player's area.
    EXPECT_EQ(lv.cell_flags[0], CELL_OUTSIDE);
    // Blank in the text, yet a wall in the obstacle map: code that reads only that map cannot
    // wander outside the room.
    EXPECT_EQ(lv.obstacle_map[0], MAP_WALL);
    // The padding after a short row too.
    EXPECT_EQ(lv.cell_flags[1 * 8 + 7], CELL_OUTSIDE);
    EXPECT_EQ(level_map_text, ROOM);
    EXPECT_EQ(level_map_length, ROOM.size());
}

TEST(Parser, WalledOffSquaresBecomeOutside) {
    // The goal behind the wall makes two goals for one box, hence 6. With that goal gone the same
    // pocket is accepted and closed off.
    ASSERT_EQ(parse("########\n#@$.# .#\n########\n", 1), 6);  // the goal counts
    ASSERT_EQ(parse("########\n#@$.#  #\n########\n", 1), 1);
    for (int s : {1 * 8 + 5, 1 * 8 + 6}) {
        EXPECT_EQ(lv.cell_flags[s], CELL_OUTSIDE);
        EXPECT_EQ(lv.obstacle_map[s], MAP_WALL);
    }
    EXPECT_EQ(lv.cell_flags[1 * 8 + 3], CELL_GOAL);
}

TEST(Parser, StartsSolvedWhenNoLooseBoxOrGoal) {
    ASSERT_EQ(parse("#######\n#@ *  #\n#######\n", 1), 1);
    EXPECT_EQ(lv.starts_solved, 1);
    // Parsed into the same level right after a solved one, which shows that the flag is cleared
    // again and not merely set.
    ASSERT_EQ(parse(SIMPLE, 1), 1);
    EXPECT_EQ(lv.starts_solved, 0);
}

TEST(Parser, IndentedLevelEqualsUnindented) {
    ASSERT_EQ(parse(ROOM, 1), 1);
    const Board plain = snapshot();

    std::string indented;
    // ROOM ends in '\n', so find() succeeds for each line and `e` is never npos. The four added
    // spaces are the whole common margin: row 0 then starts with six, and its own two must
    // survive.
    for (size_t p = 0; p < ROOM.size();) {
        const size_t e = ROOM.find('\n', p);
        indented += "    " + ROOM.substr(p, e + 1 - p);
        p = e + 1;
    }
    ASSERT_EQ(parse("Title line\n" + indented, 1), 1);
    expect_same_board(snapshot(), plain);
    // The stored text keeps the indent but drops the title line; only the board tables are shifted
    // left.
    EXPECT_EQ(std::string(level_map_text), indented);

    std::string crlf;
    for (char c : ROOM) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_EQ(parse(crlf, 1), 1);
    expect_same_board(snapshot(), plain);
    // The stored text has plain '\n' line ends even when the input used CR LF.
    EXPECT_EQ(std::string(level_map_text), ROOM);
}

TEST(Parser, FiftyByFiftyLevelIndentedByAnyMargin) {
    std::vector<std::string> inner(48, std::string(48, ' '));
    inner[0].replace(0, 3, "@$.");
    const std::string level = walled(inner);
    ASSERT_EQ(parse(level, 1), 1);
    const Board plain = snapshot();
    EXPECT_EQ(plain.w, 50);
    EXPECT_EQ(plain.h, 50);

    // The whole common margin goes, however wide; the size limit is the level's.
    for (const int margin : {50, 51, 120}) {
        for (const char floor : {' ', '-'}) {
            const std::string text = indented(level, margin, floor);
            // One more than the text, for the closing NUL. Without the larger capacity a wide
            // margin could fail on text length, which also gives 4 and would look like the size
            // limit.
            set_level_map_capacity(text.size() + 1);
            EXPECT_EQ(parse(text, 1), 1) << margin << " '" << floor << "'";
            expect_same_board(snapshot(), plain);
            EXPECT_EQ(std::string(level_map_text), text);
        }
    }
    set_level_map_capacity(0);
}

TEST(Parser, CornerBoxOnGoalBecomesWall) {
    ASSERT_EQ(parse("######\n#*   #\n#@$ .#\n######\n", 1), 1);
    const int s = 1 * 6 + 1;
    EXPECT_EQ(lv.obstacle_map[s], MAP_WALL);
    EXPECT_EQ(lv.goal_map[s], 0);
    // The cell flags still show what the text said, while the obstacle and goal maps treat the
    // stuck box as wall. Likewise the parsed count keeps both boxes and the live count only the
    // loose one.
    EXPECT_EQ(lv.cell_flags[s], CELL_BOX_ON_GOAL);
    EXPECT_EQ(lv.box_count_parsed, 2);
    EXPECT_EQ(lv.live_box_count, 1);
}

TEST(Parser, BoxOnUnreachableGoalBecomesWall) {
    // The box can be pushed off, but no box could ever be pushed back.
    ASSERT_EQ(parse("#####\n#@* #\n#####\n", 1), 1);
    // The corridor has columns 1 to 3. To push a box back onto column 2 the player would have to
    // stand in column 0 or 4, and both are walls.
    EXPECT_EQ(lv.obstacle_map[1 * 5 + 2], MAP_WALL);
    EXPECT_EQ(lv.goal_map[1 * 5 + 2], 0);
    EXPECT_EQ(lv.live_box_count, 0);
}

TEST(Parser, FrozenBoxesDoNotCountAgainstTheLimit) {
    // 70 boxes are more than the 64 allowed, but the ten in the top row are walled in above and
    // blocked on both sides, so 60 count.
    ASSERT_EQ(parse(box_room(true, 6, 0), 1), 1);
    EXPECT_EQ(lv.box_count_parsed, 70);
    EXPECT_EQ(lv.live_box_count, 60);
    for (int c = 1; c <= 10; ++c) {
        EXPECT_EQ(lv.obstacle_map[lv.board_width + c], MAP_WALL);
        EXPECT_EQ(lv.goal_map[lv.board_width + c], 0);
    }
}

TEST(Parser, MapTextThatDoesNotFitIsRefused) {
    // The spaces after the closing wall make the text too long while the board stays 5 wide, so
    // the 4 below comes from the text capacity and not from the board size.
    const std::string level = "#####\n#@$.#" + std::string(SMALL_MAP_CAPACITY, ' ') + "\n#####\n";
    set_level_map_capacity(0);
    EXPECT_EQ(parse(level, 0), 1);
    EXPECT_EQ(parse(level, 1), 4);
    EXPECT_LE(level_map_length, SMALL_MAP_CAPACITY);
    // Even a refused text leaves the buffer terminated at its recorded length.
    EXPECT_EQ(level_map_text[level_map_length], '\0');

    set_level_map_capacity(level.size() + 1);
    EXPECT_EQ(parse(level, 1), 1);
    EXPECT_EQ(lv.board_width, 5);
    EXPECT_EQ(std::string(level_map_text), level);
    set_level_map_capacity(0);
}

TEST(Parser, InputIsNotWritten) {
    // Mixes CR LF, '\n' and VT, the line ends a parser might be tempted to rewrite in place; the
    // statuses do not matter here.
    const std::string text = "Title\r\n" + ROOM + "\vend\r\n";
    const std::string copy = text;
    parse(text, 0);
    parse(text, 1);
    EXPECT_EQ(text, copy);
}

TEST(Parser, CheckModeKeepsTheLoadedLevel) {
    ASSERT_EQ(parse(ROOM, 1), 1);
    const Board loaded = snapshot();
    const int32_t geometry[3] = {lv.board_width, lv.board_height, lv.cell_count};
    // One accepted text, one that a full parse would refuse for its size, and one that fails: none
    // of the three may touch the loaded level.
    EXPECT_EQ(parse(SIMPLE, 0), 1);
    EXPECT_EQ(parse(wide_level(51), 0), 1);
    EXPECT_EQ(parse("#####\n#@ .#\n#####\n", 0), 0);
    expect_same_board(snapshot(), loaded);
    EXPECT_EQ(snapshot().solved, loaded.solved);
    EXPECT_EQ(snapshot().map_text, loaded.map_text);
    EXPECT_EQ(lv.board_width, geometry[0]);
    EXPECT_EQ(lv.board_height, geometry[1]);
    EXPECT_EQ(lv.cell_count, geometry[2]);
}

TEST(Parser, TurnedLevelsAreTheSamePuzzleTurned) {
    // Boxes on (1,5) and (2,4), goals on (1,1) and (2,5), and a solution of
    // it. Every turn of the level is the same puzzle: the solution, each
    // letter turned, solves the turned level, and as it stands it does not.
    const std::string text = lines({"########", "#.@  $ #", "#   $. #", "#      #", "########"});
    // Traced from (1,2): "dr" leads to (2,3), R pushes the box on (2,4) to its goal (2,5), "drruu"
    // walks round to (1,6), and four L push the other box from (1,5) to (1,1).
    const std::string solution = "drRdrruuLLLL";
    ASSERT_EQ(parse(text, 1), STATUS_OK);
    const std::string map_text = level_map_text;
    const int32_t width = lv.board_width, height = lv.board_height;
    static Level turned;
    static SolutionBuilder builder;
    for (int turn = 0; turn < LEVEL_TURNS; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_EQ(parse_turned_level(turned, text.data(), text.size(), turn), STATUS_OK);
        // Turns with bit 4 set exchange rows and columns, so width and height trade places.
        const bool swapped = (turn & 4) != 0;
        EXPECT_EQ(turned.board_width, swapped ? height : width);
        EXPECT_EQ(turned.board_height, swapped ? width : height);
        EXPECT_EQ(turned.live_box_count, 2);
        // The text of the level being solved stays the level's.
        EXPECT_EQ(std::string(level_map_text), map_text);
        for (const bool as_turned : {true, false}) {
            // The builder is shared by all rounds, so it must be reset to the turned level before
            // letters are appended, or they would follow the previous solution.
            builder.reset(turned);
            for (const char letter : solution) {
                char moved = letter;
                // The letter of the turned level that stands for this move.
                if (as_turned)
                    for (const char x : std::string("udlrUDLR"))
                        if (unturned_letter(x, turn) == letter) moved = x;
                builder.solution_text[builder.solution_length++] = moved;
            }
            builder.solution_text[builder.solution_length] = 0;
            // Turn 0 changes nothing, so there the untranslated letters solve the level as well.
            EXPECT_EQ(builder.replay_check(), as_turned || turn == 0 ? 1 : 0) << builder.solution_text;
        }
    }
    // Turned back, every letter is the one it stood for, whatever its case.
    for (int turn = 0; turn < LEVEL_TURNS; ++turn) {
        std::string image;
        for (const char x : std::string("udlrUDLR")) image += unturned_letter(x, turn);
        // The four lower-case letters must map onto four different ones; sorting their images and
        // comparing with "dlru" catches two moves that fall together.
        std::string sorted_image = image.substr(0, 4);
        std::sort(sorted_image.begin(), sorted_image.end());
        EXPECT_EQ(sorted_image, "dlru") << turn;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(image[i + 4], image[i] - 'a' + 'A') << turn;
    }
    // A character that is no move letter comes back unchanged.
    EXPECT_EQ(unturned_letter('x', 5), 'x');
}
