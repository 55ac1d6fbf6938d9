#include "search_b/node_store.h"

#include <sys/mman.h>

#include <array>
#include <cstring>

#include "driver/control.h"
#include "search_b/cluster_b.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

SearchNode* node_table = nullptr;
SearchNode* solution_node = nullptr;
BucketQueue forward_queue;
BucketQueue backward_queue;
int32_t goal_room_top = 0;
int32_t node_limit = NODE_LIMIT;

static int32_t fill_log[FILL_LOG_SIZE];
int32_t fill_log_count = 0;
int32_t fill_log_overflow = 0;
// Arena whose slots the log describes; a new arena arrives as zero pages.
static unsigned char* fill_log_arena = nullptr;

uint32_t node_hash(int player, const int32_t* boxes, int count) {
    const uint32_t p = static_cast<uint32_t>(player);
    uint32_t sum = p + HASH_SEED;
    uint32_t product = p * HASH_SEED;
    uint32_t mix = p ^ HASH_SEED;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(boxes[i]);
        if (v == 0) continue;
        sum += v;
        product *= v;
        mix ^= v;
    }
    return (sum + product + mix) % NODE_TABLE_SIZE;
}

static constexpr uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Per-square keys of the slot hash, fixed at compile time.
static constexpr std::array<uint32_t, MAX_CELLS> make_square_keys() {
    std::array<uint32_t, MAX_CELLS> keys{};
    for (int s = 0; s < MAX_CELLS; ++s) keys[s] = mix32(static_cast<uint32_t>(s) * 0x9e3779b9u + HASH_SEED);
    return keys;
}
static constexpr std::array<uint32_t, MAX_CELLS> square_keys = make_square_keys();

uint32_t node_slot_hash(int player, const int32_t* boxes, int count) {
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if (boxes[i] != 0) sum += square_keys[boxes[i]];
    }
    return mix32(sum ^ mix32(static_cast<uint32_t>(player) + HASH_SEED)) % NODE_TABLE_SIZE;
}

SearchNode* find_node(int player) {
    const int n = box_count_b;
    uint32_t slot = node_slot_hash(player, box_squares_b, n);
    for (;;) {
        SearchNode* node = &node_table[slot];
        if (node->player == 0) return node;
        if (node->player == player) {
            int i = 0;
            while (i < n && search_map_b[node->boxes[i]] == MAP_BOX) ++i;
            if (i == n) return node;
        }
        slot += NODE_PROBE_STEP;
        if (slot >= NODE_TABLE_SIZE) slot -= NODE_TABLE_SIZE;
    }
}

SearchNode* find_partial_node(int player, int present) {
    const int n = box_count_b;
    uint32_t slot = node_slot_hash(player, box_squares_b, n);
    for (;;) {
        SearchNode* node = &node_table[slot];
        if (node->player == 0) return node;
        if (node->player == player && node->tag == present) {
            int i = 0;
            while (i < n && (node->boxes[i] == 0 || search_map_b[node->boxes[i]] == MAP_BOX)) ++i;
            if (i == n) return node;
        }
        slot += NODE_PROBE_STEP;
        if (slot >= NODE_TABLE_SIZE) slot -= NODE_TABLE_SIZE;
    }
}

void note_node_filled(const SearchNode* slot) {
    if (fill_log_count < FILL_LOG_SIZE) {
        fill_log[fill_log_count++] = static_cast<int32_t>(slot - node_table);
    } else {
        fill_log_overflow = 1;
    }
}

// Returns [base, base + size) to zero. The node region does not start on a page
// boundary: the whole pages inside it go back to the system as zero pages (the
// cost follows the pages that were touched) and only the partial pages at its
// ends are written.
static void zero_region(unsigned char* base, size_t size) {
    const uintptr_t page = 4096;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(base);
    const uintptr_t end = begin + size;
    const uintptr_t inner_begin = (begin + page - 1) & ~(page - 1);
    const uintptr_t inner_end = end & ~(page - 1);
    if (inner_end <= inner_begin ||
        madvise(reinterpret_cast<void*>(inner_begin), inner_end - inner_begin, MADV_DONTNEED) != 0) {
        std::memset(base, 0, size);
        return;
    }
    std::memset(base, 0, inner_begin - begin);
    std::memset(reinterpret_cast<void*>(inner_end), 0, end - inner_end);
}

void reset_node_store() {
    node_table = reinterpret_cast<SearchNode*>(driver::b_region[1]);
    if (fill_log_arena == driver::arena_b) {
        if (fill_log_overflow) {
            zero_region(driver::b_region[1], static_cast<size_t>(NODE_TABLE_SIZE) * sizeof(SearchNode));
        } else {
            // Zeroing the whole record leaves the slot as a fresh arena page has it.
            for (int32_t i = 0; i < fill_log_count; ++i)
                std::memset(&node_table[fill_log[i]], 0, sizeof(SearchNode));
        }
    }
    fill_log_arena = driver::arena_b;
    fill_log_count = 0;
    fill_log_overflow = 0;

    node_count = 0;
    solution_node = nullptr;
    for (int b = 0; b < BUCKET_COUNT; ++b) forward_queue.heads[b] = forward_queue.tails[b] = nullptr;
    goal_room_top = 0;
    reset_cluster_table_b();
}

void queue_push(BucketQueue* queue, SearchNode* node, int priority) {
    if (queue->tails[priority] != nullptr) {
        queue->tails[priority]->next = node;
    } else {
        queue->heads[priority] = node;
        if (priority > queue->top) queue->top = priority;
    }
    queue->tails[priority] = node;
}

SearchNode* queue_pop(BucketQueue* queue) {
    int i = queue->top;
    while (i >= 0 && queue->heads[i] == nullptr) queue->top = --i;
    if (i < 0) return nullptr;
    SearchNode* node = queue->heads[i];
    queue->heads[i] = node->next;
    if (queue->heads[i] == nullptr) queue->tails[i] = nullptr;
    return node;
}

}  // namespace search_b
