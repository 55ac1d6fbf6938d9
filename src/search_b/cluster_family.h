#pragma once
// The cluster deadlock test family: the record of one cluster position, its
// verdicts, the first-in first-out buckets that order a test's positions, and
// the probe of a cluster table. Every instance (thread B's, and thread A's
// searches) owns a table of its own and chooses its record size by the box
// limit; the hash and the limits are the instance's.

#include <cstdint>

namespace cluster {

constexpr int8_t VERDICT_OPEN = 0;
constexpr int8_t VERDICT_FREE = 1;  // the cluster can be cleared
constexpr int8_t VERDICT_DEAD = 2;  // it cannot

template <int BoxLimit>
struct ClusterNode {
    int32_t generation;               // test that stored the record
    int16_t box_square[BoxLimit];     // first box_count entries used
    int16_t player;                   // 0 marks an empty slot
    int8_t box_count;
    int8_t verdict;
    ClusterNode* bucket_next;
};

// Positions with k boxes go into bucket BoxLimit - k, so the highest bucket
// holds the positions with the fewest bordering boxes.
template <int BoxLimit>
struct ClusterBuckets {
    ClusterNode<BoxLimit>* head[BoxLimit];
    ClusterNode<BoxLimit>* tail[BoxLimit];
    int32_t top;

    void clear() {
        for (int i = 0; i < BoxLimit; ++i) head[i] = tail[i] = nullptr;
        top = 0;
    }
    void append(ClusterNode<BoxLimit>* rec) {
        const int b = BoxLimit - rec->box_count;
        if (tail[b]) {
            tail[b]->bucket_next = rec;
        } else {
            head[b] = rec;
            if (b > top) top = b;
        }
        tail[b] = rec;
    }
    // First record of the highest non-empty bucket, or null when all are empty.
    ClusterNode<BoxLimit>* pop() {
        int i = top;
        while (i >= 0 && head[i] == nullptr) top = --i;
        if (i < 0) return nullptr;
        ClusterNode<BoxLimit>* rec = head[i];
        head[i] = rec->bucket_next;
        if (head[i] == nullptr) tail[i] = nullptr;
        return rec;
    }
};

// Probes from slot `start` with the family's step of 491. The probe ends at an
// empty slot or at a slot of an earlier test that got no verdict (free space):
// *match is set to false and that slot is returned. A slot of this test, or one
// with a verdict, matches when it holds `count` boxes, `player`, and each of its
// squares holds 2 on `board` (which carries exactly the position's boxes).
template <int BoxLimit>
ClusterNode<BoxLimit>* cluster_probe(ClusterNode<BoxLimit>* table, uint32_t slots,
                                     uint32_t start, int32_t generation, const int32_t* board,
                                     int count, int player, bool* match) {
    uint32_t slot = start;
    for (;;) {
        ClusterNode<BoxLimit>* rec = &table[slot];
        if (rec->player == 0 || (rec->generation != generation && rec->verdict == VERDICT_OPEN)) {
            *match = false;
            return rec;
        }
        if (rec->box_count == count && rec->player == player) {
            bool same = true;
            for (int i = 0; i < count; ++i) {
                if (board[rec->box_square[i]] != 2) {
                    same = false;
                    break;
                }
            }
            if (same) {
                *match = true;
                return rec;
            }
        }
        slot = (slot + 491u) % slots;
    }
}

// Writes a new open record of this test into `rec`.
template <int BoxLimit>
void cluster_write(ClusterNode<BoxLimit>* rec, const int32_t* boxes, int count, int player,
                   int32_t generation) {
    for (int i = 0; i < count; ++i) rec->box_square[i] = static_cast<int16_t>(boxes[i]);
    rec->player = static_cast<int16_t>(player);
    rec->box_count = static_cast<int8_t>(count);
    rec->generation = generation;
    rec->verdict = VERDICT_OPEN;
    rec->bucket_next = nullptr;
}

}  // namespace cluster
