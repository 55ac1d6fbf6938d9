#pragma once
// Test helper: the map blocks of a level file's text, in file order, each
// with its line ends. A line that starts with '#' belongs to a block; any
// other line ends one.

#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> level_blocks(const std::string& text) {
    std::vector<std::string> blocks;
    std::string block;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] == '#') {
            block += line + "\n";
        } else if (!block.empty()) {
            blocks.push_back(block);
            block.clear();
        }
        start = end + 1;
    }
    if (!block.empty()) blocks.push_back(block);
    return blocks;
}

}  // namespace test_support
