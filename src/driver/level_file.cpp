#include "driver/level_file.h"

#include <cstdio>
#include <vector>

#include <sys/stat.h>

#include "board/parser.h"
#include "board/status.h"

namespace driver {

int32_t level_number = 0;
int64_t current_level_pos = -1;
int64_t next_level_pos = -1;
int32_t parse_status = 0;

namespace {

// The whole input, read once; positions are offsets into it.
std::vector<char> input_data;
int64_t input_length = 0;

const char* input_at(int64_t pos) {
    static const char empty = '\0';
    return input_data.empty() ? &empty : input_data.data() + pos;
}

// Common tail of both loaders: sizes the map text buffer for the largest block
// this input can hold and resets the sequence.
void finish_load() {
    input_length = int64_t(input_data.size());
    board::set_level_map_capacity(size_t(input_length) + 1);
    level_number = 0;
    current_level_pos = -1;
    next_level_pos = -1;
    parse_status = board::STATUS_NO_LEVEL;
}

bool is_line_end(char c) { return c == '\r' || c == '\n' || c == '\v'; }

}  // namespace

int load_input_file(const char* path) {
    input_data.clear();
    int ok = 0;
    std::FILE* f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (f != nullptr) {
        struct stat info;
        if (fstat(fileno(f), &info) == 0 && !S_ISDIR(info.st_mode)) {
            char chunk[65536];
            for (;;) {
                const size_t got = std::fread(chunk, 1, sizeof chunk, f);
                input_data.insert(input_data.end(), chunk, chunk + got);
                if (got < sizeof chunk) break;
            }
            ok = std::ferror(f) ? 0 : 1;
        }
        std::fclose(f);
    }
    if (ok == 0) input_data.clear();
    finish_load();
    return ok;
}

void load_input_text(const char* text, size_t length) {
    input_data.assign(text, text + length);
    finish_load();
}

namespace {

int64_t line_end(int64_t p) {
    const char* text = input_at(0);
    while (p < input_length && !is_line_end(text[p])) ++p;
    return p;
}

// Start of the line after the line end at q; CR LF is one line end, also in a
// file that uses vertical tabs (each of which ends a line of its own).
int64_t next_line_start(int64_t q) {
    const char* text = input_at(0);
    int64_t next = q + 1;
    if (text[q] == '\r' && next < input_length && text[next] == '\n') ++next;
    return next;
}

// End of the text that decides a block of map lines starting at `start`: the
// end of the first line after it that is no map line, or the end of the input.
// The check of the level scan and the full parse of the level both read
// exactly this text, so they split it into the same lines.
int64_t block_text_end(int64_t start) {
    const char* text = input_at(0);
    int64_t p = start;
    while (p < input_length) {
        const int64_t q = line_end(p);
        if (!board::is_map_line(text + p, text + q)) return q;
        if (q >= input_length) break;
        p = next_line_start(q);
    }
    return input_length;
}

int parse_current_level() {
    return board::parse_level(level(), input_at(current_level_pos),
                              size_t(block_text_end(current_level_pos) - current_level_pos), 1);
}

}  // namespace

board::Level& level() {
    static board::Level current;
    return current;
}

int parse_current_level_turned(board::Level& turned, int turn) {
    if (current_level_pos < 0) return board::STATUS_NO_LEVEL;
    return board::parse_turned_level(turned, input_at(current_level_pos),
                                     size_t(block_text_end(current_level_pos) - current_level_pos), turn);
}

int64_t find_next_level(int64_t pos) {
    if (pos < 0 || pos > input_length) return -1;
    const char* text = input_at(0);
    int64_t rel = pos;
    // Called with (start of a level) + 1, the scan steps back onto that level's
    // first line and passes over it, so the level after it is found.
    bool skip = false;
    if (rel > 0 && board::is_map_char(text[rel - 1])) {
        --rel;
        skip = true;
    }

    int64_t p = rel;
    while (p < input_length) {
        int64_t q = line_end(p);
        if (board::is_map_line(text + p, text + q)) {
            // A block of map lines is a level when it passes the check.
            q = block_text_end(p);
            if (board::parse_level(level(), text + p, size_t(q - p), 0) == board::STATUS_OK) {
                if (!skip) return p;
                skip = false;
            }
        }
        if (q >= input_length) break;
        p = next_line_start(q);
    }
    return -1;
}

bool open_first_level() {
    const int64_t first = find_next_level(0);
    if (first < 0) return false;
    current_level_pos = first;
    next_level_pos = find_next_level(first + 1);
    level_number = 1;
    parse_status = parse_current_level();
    return true;
}

void advance_level() {
    if (next_level_pos < 0) return;
    ++level_number;
    current_level_pos = next_level_pos;
    next_level_pos = find_next_level(current_level_pos + 1);
    parse_status = parse_current_level();
}

}  // namespace driver
