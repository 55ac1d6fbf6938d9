// boxsolver-shard: cuts a level file into shards of whole levels, so that a
// large collection can be spread over several processes or machines. Each cut
// falls at the first map line of a level; the text before a level goes with it.

#include "driver/shard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/file_io.h"
#include "driver/level_file.h"
#include "driver/program_help.h"

namespace driver {
namespace {

int usage() {
    std::fprintf(stderr, "usage: boxsolver-shard LEVELS SHARDS PREFIX\n");
    return 2;
}

bool read_whole(const char* path, std::string* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

int run_shard(int argc, char** argv) {
    static const char* const key_lines[] = {
        "LEVELS       the level file to cut (required)",
        "SHARDS       the number of shards, 1 to 10000 (required)",
        "PREFIX       the shards are written as PREFIX-0001.txt, ... (required)",
        "-h, --help   print this help and exit",
        "--version    print the version line and exit",
        nullptr};
    if (const int request = driver::help_request(argc, argv, nullptr))
        return driver::print_help(
            request, {"boxsolver-shard", "boxsolver-shard LEVELS SHARDS PREFIX", key_lines});
    if (argc != 4) return usage();
    char* end = nullptr;
    const long shards = std::strtol(argv[2], &end, 10);
    if (*end != 0 || shards < 1 || shards > 10000) return usage();

    std::string text;
    if (!read_whole(argv[1], &text) || !load_input_file(argv[1])) {
        std::fprintf(stderr, "boxsolver-shard: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<int64_t> starts;
    for (int64_t pos = find_next_level(0); pos != -1;
         pos = find_next_level(pos + 1))
        starts.push_back(pos);
    if (starts.empty()) {
        std::fprintf(stderr, "boxsolver-shard: no level in %s\n", argv[1]);
        return 1;
    }

    // Shard k holds levels [k * n / shards, (k + 1) * n / shards); empty shards are not written.
    const int64_t n = static_cast<int64_t>(starts.size());
    int written = 0;
    for (long k = 0; k < shards; ++k) {
        const int64_t first = k * n / shards, last = (k + 1) * n / shards;
        if (first == last) continue;
        const int64_t from = written == 0 ? 0 : starts[first];
        const int64_t to = last < n ? starts[last] : static_cast<int64_t>(text.size());
        char name[64];
        std::snprintf(name, sizeof name, "-%04d.txt", written + 1);
        const std::string path = std::string(argv[3]) + name;
        if (!write_piece(path.c_str(), text.data() + from, static_cast<size_t>(to - from),
                                 true)) {
            std::fprintf(stderr, "boxsolver-shard: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s %lld\n", path.c_str(), static_cast<long long>(last - first));
        ++written;
    }
    return 0;
}

}  // namespace driver
