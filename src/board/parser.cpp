#include "board/parser.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "board/board.h"

namespace board {

namespace {

char small_map_buffer[SMALL_MAP_CAPACITY + 1];
// Holds the map text when the input is larger than the small buffer; sized once per input.
std::vector<char> large_map_buffer;
size_t map_capacity = SMALL_MAP_CAPACITY;

constexpr int32_t INT32_LIMIT = 0x7fffffff;

int32_t clamp_to_int32(size_t v) { return v > size_t(INT32_LIMIT) ? INT32_LIMIT : int32_t(v); }

// Cell code of a map character; only called on characters that passed is_map_char.
int cell_code(char c) {
    switch (c) {
        case '#': return CELL_WALL;
        case '.': return CELL_GOAL;
        case '$': return CELL_BOX;
        case '*': return CELL_BOX_ON_GOAL;
        case '@': return CELL_PLAYER;
        case '+': return CELL_PLAYER_ON_GOAL;
        default: return CELL_FLOOR;
    }
}

bool is_line_end(char c) { return c == '\r' || c == '\n' || c == '\v'; }

// What one pass over the text found.
struct PassResult {
    size_t height;
    size_t width;
    size_t boxes;
    size_t goals;
    size_t players;
    bool starts_solved;
    bool map_text_overflow;  // a map line did not fit level_map_text (full mode only)
};

// One reading pass. The margin is lowered in the first pass and skipped in the
// second. A line ends at CR, LF or vertical tab, and CR directly followed by LF
// is one line end wherever vertical tabs stand. In full mode the grid rows and,
// with keep_text, level_map_text are written; check mode writes neither.
PassResult read_pass(const char* text, size_t length, int pass, size_t& margin,
                     int8_t (*grid)[MAX_SIDE], bool full, bool keep_text) {
    PassResult r = {0, 0, 0, 0, 0, true, false};
    size_t map_length = 0;
    const bool text_out = full && keep_text;
    if (text_out) level_map_text[0] = '\0';
    if (length == 0) {
        if (text_out) level_map_length = 0;
        return r;
    }
    size_t p = 0;
    bool seen_map_line = false;
    for (;;) {
        size_t q = p;
        while (q < length && !is_line_end(text[q])) ++q;

        if (is_map_line(text + p, text + q)) {
            seen_map_line = true;
            const size_t line_length = q - p;
            if (text_out && !r.map_text_overflow) {
                if (line_length + 1 <= map_capacity - map_length) {
                    std::memcpy(level_map_text + map_length, text + p, line_length);
                    map_length += line_length;
                    level_map_text[map_length++] = '\n';
                    level_map_text[map_length] = '\0';
                } else {
                    r.map_text_overflow = true;
                }
            }
            size_t start = p;
            if (pass == 2) start += (margin < line_length ? margin : line_length);
            const size_t row = r.height;
            size_t col = 0;
            for (size_t i = start; i < q; ++i, ++col) {
                const char ch = text[i];
                const int code = cell_code(ch);
                if (full && row < size_t(MAX_SIDE) && col < size_t(MAX_SIDE))
                    grid[row][col] = int8_t(code);
                if (code == 0) continue;
                if (col + 1 > r.width) r.width = col + 1;
                if (pass == 1 && col < margin) margin = col;
                switch (ch) {
                    case '.': ++r.goals; r.starts_solved = false; break;
                    case '$': ++r.boxes; r.starts_solved = false; break;
                    case '*': ++r.boxes; ++r.goals; break;
                    case '@': ++r.players; break;
                    case '+': ++r.players; ++r.goals; break;
                    default: break;
                }
            }
            if (full && row < size_t(MAX_SIDE))
                for (; col < size_t(MAX_SIDE); ++col) grid[row][col] = 0;
            ++r.height;
        } else if (seen_map_line) {
            break;  // the first non-map line after the map ends the level
        }

        if (q >= length) break;
        size_t next = q + 1;
        if (text[q] == '\r' && next < length && text[next] == '\n') ++next;
        if (next >= length) break;
        p = next;
    }
    if (text_out) level_map_length = map_length;
    return r;
}

// The grid of `r` turned by `turn` (see LEVEL_TURNS) into `out`; r's height
// and width become the turned grid's.
void turn_grid(const int8_t (*grid)[MAX_SIDE], int8_t (*out)[MAX_SIDE], PassResult& r, int turn) {
    const int h = int(r.height), w = int(r.width);
    const bool swap = (turn & 4) != 0;
    const int th = swap ? w : h, tw = swap ? h : w;
    for (int row = 0; row < th; ++row) {
        for (int col = 0; col < tw; ++col) {
            int from_row = swap ? col : row, from_col = swap ? row : col;
            if (turn & 2) from_row = h - 1 - from_row;
            if (turn & 1) from_col = w - 1 - from_col;
            out[row][col] = grid[from_row][from_col];
        }
    }
    r.height = size_t(th);
    r.width = size_t(tw);
}

// Row and column steps of the four directions, for tests that must stay inside the grid.
constexpr int ROW_STEP[4] = {-1, 0, 1, 0};
constexpr int COL_STEP[4] = {0, 1, 0, -1};

// The square k steps from s in direction d, or -1 when it lies outside the grid.
int square_at(const Level& lv, int s, int d, int k) {
    const int r = s / lv.board_width + k * ROW_STEP[d];
    const int c = s % lv.board_width + k * COL_STEP[d];
    if (r < 0 || r >= lv.board_height || c < 0 || c >= lv.board_width) return -1;
    return r * lv.board_width + c;
}

bool on_border(const Level& lv, int s) {
    const int r = s / lv.board_width;
    const int c = s % lv.board_width;
    return r == 0 || r == lv.board_height - 1 || c == 0 || c == lv.board_width - 1;
}

// Marks every square reachable from the player over 0-squares of grid. A border
// square is marked but never expanded, so the fill cannot leave the grid even
// on an open level. With `closed_test` the fill fails (0) as soon as it meets a
// border square, the player's own included; otherwise, and for a walled-in
// area, it returns 1.
int fill_player_area(const Level& lv, const int8_t* grid, uint8_t* mark, bool closed_test) {
    int16_t queue[MAX_CELLS];
    std::memset(mark, 0, size_t(lv.cell_count));
    if (closed_test && on_border(lv, lv.player_square)) return 0;
    int head = 0;
    int tail = 0;
    mark[lv.player_square] = 1;
    queue[tail++] = int16_t(lv.player_square);
    while (head < tail) {
        const int s = queue[head++];
        if (on_border(lv, s)) continue;
        for (int d = 0; d < 4; ++d) {
            const int n = s + lv.dir_offset[d];
            if (grid[n] == 0 && mark[n] == 0) {
                if (closed_test && on_border(lv, n)) return 0;
                mark[n] = 1;
                queue[tail++] = int16_t(n);
            }
        }
    }
    return 1;
}

// Boxes that can never be pushed become walls when they stand on a goal (and
// make the level unsolvable when they do not); goals that no box can ever be
// pushed onto do the same to a box standing on them. Squares outside the grid
// count as walls. Returns 1, or 7 when the level cannot be solved.
int freeze_immovable_boxes(Level& lv) {
    int8_t work[MAX_CELLS];
    uint8_t area[MAX_CELLS];
    lv.live_box_count = lv.box_count_parsed;
    int result = STATUS_OK;

    for (int s = 0; s < lv.cell_count; ++s) work[s] = int8_t(lv.obstacle_map[s] & 10);
    for (bool cleared = true; cleared;) {
        cleared = false;
        fill_player_area(lv, work, area, false);
        for (int s = 0; s < lv.cell_count; ++s) {
            if (work[s] != MAP_BOX) continue;
            for (int d = 0; d < 4; ++d) {
                const int behind = square_at(lv, s, (d + 2) & 3, 1);
                const int ahead = square_at(lv, s, d, 1);
                if (behind >= 0 && ahead >= 0 && area[behind] != 0 && work[ahead] == 0) {
                    work[s] = 0;
                    cleared = true;
                    break;
                }
            }
        }
    }
    for (int s = 0; s < lv.cell_count; ++s) {
        if (work[s] != MAP_BOX) continue;
        if (lv.goal_map[s] == 1) {
            lv.obstacle_map[s] = MAP_WALL;
            lv.goal_map[s] = 0;
            --lv.live_box_count;
        } else {
            result = STATUS_UNSOLVABLE;
        }
    }

    for (int s = 0; s < lv.cell_count; ++s) work[s] = int8_t((lv.obstacle_map[s] & 8) + lv.goal_map[s]);
    for (bool cleared = true; cleared;) {
        cleared = false;
        for (int s = 0; s < lv.cell_count; ++s) {
            if (work[s] != 1) continue;
            for (int d = 0; d < 4; ++d) {
                const int stand = square_at(lv, s, (d + 2) & 3, 1);
                const int player = square_at(lv, s, (d + 2) & 3, 2);
                if (stand >= 0 && player >= 0 && work[stand] == 0 && work[player] == 0) {
                    work[s] = 0;
                    cleared = true;
                    break;
                }
            }
        }
    }
    for (int s = 0; s < lv.cell_count; ++s) {
        if (work[s] != 1) continue;
        if (lv.obstacle_map[s] == MAP_BOX) {
            lv.obstacle_map[s] = MAP_WALL;
            lv.goal_map[s] = 0;
            --lv.live_box_count;
        } else {
            result = STATUS_UNSOLVABLE;
        }
    }
    return result;
}

}  // namespace

char* level_map_text = small_map_buffer;
size_t level_map_length = 0;

void set_level_map_capacity(size_t capacity) {
    if (capacity <= SMALL_MAP_CAPACITY) {
        level_map_text = small_map_buffer;
        map_capacity = SMALL_MAP_CAPACITY;
        std::vector<char>().swap(large_map_buffer);
    } else {
        std::vector<char>(capacity + 1, '\0').swap(large_map_buffer);
        level_map_text = large_map_buffer.data();
        map_capacity = capacity;
    }
    level_map_text[0] = '\0';
    level_map_length = 0;
}

bool is_map_char(char c) {
    switch (c) {
        case '-': case '_': case ' ': case '.': case '$':
        case '*': case '@': case '+': case '#':
            return true;
        default:
            return false;
    }
}

bool is_map_line(const char* begin, const char* end) {
    bool wall = false;
    for (const char* p = begin; p < end; ++p) {
        if (!is_map_char(*p)) return false;
        if (*p == '#') wall = true;
    }
    return wall;
}

namespace {

// parse_level, of the level turned by `turn` when it is not 0; level_map_text
// is written only with keep_text.
int parse_into(Level& lv, const char* text, size_t length, bool full_mode, int turn, bool keep_text) {
    int8_t read_grid[MAX_SIDE][MAX_SIDE];
    // Every map line holds a '#', so the first pass always lowers this.
    size_t margin = SIZE_MAX;

    PassResult r = read_pass(text, length, 1, margin, read_grid, full_mode, keep_text);
    // A second pass removes the common left margin of floor columns, however
    // wide: the size limit applies to the level, not to its indentation.
    if (margin != 0) r = read_pass(text, length, 2, margin, read_grid, full_mode, keep_text);
    int8_t turned_grid[MAX_SIDE][MAX_SIDE];
    const bool turned = turn != 0 && full_mode && r.height <= size_t(MAX_SIDE) && r.width <= size_t(MAX_SIDE);
    if (turned) turn_grid(read_grid, turned_grid, r, turn);
    int8_t (*grid)[MAX_SIDE] = turned ? turned_grid : read_grid;

    if (full_mode) {
        lv.box_count_parsed = clamp_to_int32(r.boxes);
        lv.board_height = clamp_to_int32(r.height);
        lv.board_width = clamp_to_int32(r.width);
        lv.starts_solved = r.starts_solved ? 1 : 0;
    }

    if (r.height < 3 || r.width < 3 || r.boxes == 0 || r.goals == 0 || r.players != 1)
        return STATUS_NO_LEVEL;
    if (!full_mode) return STATUS_OK;
    if (r.map_text_overflow) return STATUS_TOO_LARGE;
    if (r.height > size_t(MAX_SIDE) || r.width > size_t(MAX_SIDE)) return STATUS_TOO_LARGE;

    const int h = int(r.height);
    const int w = int(r.width);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const int k = grid[row][col];
            const int s = row * w + col;
            lv.cell_flags[s] = k;
            lv.obstacle_map[s] = k & 10;
            lv.goal_map[s] = k & 1;
            if (k & CELL_PLAYER) {
                lv.player_square = s;
                lv.start_player_square = s;
            }
        }
    }
    set_geometry(lv, w, h);

    const int freeze_result = freeze_immovable_boxes(lv);

    int8_t walls[MAX_CELLS];
    uint8_t area[MAX_CELLS];
    for (int s = 0; s < lv.cell_count; ++s) walls[s] = int8_t(lv.obstacle_map[s] & 8);
    if (fill_player_area(lv, walls, area, true) == 0) return STATUS_INVALID;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (walls[s] == 0 && area[s] == 0) {
            lv.cell_flags[s] = CELL_OUTSIDE;
            lv.obstacle_map[s] = MAP_WALL;
        }
    }

    if (r.boxes != r.goals) return STATUS_INVALID;
    if (freeze_result == STATUS_UNSOLVABLE) return STATUS_UNSOLVABLE;
    if (lv.live_box_count > MAX_BOXES) return STATUS_TOO_MANY_BOXES;
    return STATUS_OK;
}

}  // namespace

int parse_level(Level& lv, const char* text, size_t length, int full) {
    return parse_into(lv, text, length, full != 0, 0, true);
}

int parse_turned_level(Level& lv, const char* text, size_t length, int turn) {
    return parse_into(lv, text, length, true, turn & (LEVEL_TURNS - 1), false);
}

char unturned_letter(char letter, int turn) {
    // The move's row and column steps in the turned level, taken back through
    // the swap, then the row and the column mirrors.
    int dr = 0, dc = 0;
    switch (letter | 0x20) {
        case 'u': dr = -1; break;
        case 'd': dr = 1; break;
        case 'l': dc = -1; break;
        case 'r': dc = 1; break;
        default: return letter;
    }
    if (turn & 4) std::swap(dr, dc);
    if (turn & 2) dr = -dr;
    if (turn & 1) dc = -dc;
    const char lower = dr < 0 ? 'u' : dr > 0 ? 'd' : dc < 0 ? 'l' : 'r';
    return (letter & 0x20) != 0 ? lower : char(lower - 'a' + 'A');
}

}  // namespace board
