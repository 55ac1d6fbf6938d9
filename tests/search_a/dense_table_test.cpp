// The dense node table against a plain array of slots: on drawn sequences of
// probes and inserts it must name the same empty and filled slots, with the
// records that were stored there, through every growth of its slot map, after
// emptying (small and large, its pages kept: a record handed out again reads
// as zero, as on a zeroed arena) and after the arena was zeroed; and its marked lookup must answer as the plain lookup followed by a
// comparison of the records' marks.

#include "search_a/dense_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "run/control.h"
#include "search_a/node_stores.h"
#include "search_a/thread_a.h"
#include "../support/run_window.h"

using namespace search_a;

namespace {

struct TestNode {
    uint64_t key;
    uint64_t filler[63];  // written whole, so that a record left uncleared shows
};

constexpr uint32_t SLOTS = 200003;
constexpr uint32_t RECORD_LIMIT = 100000;
constexpr size_t RECORDS_OFFSET = 1000;  // not on a page boundary, as the companion's
constexpr size_t MAP_OFFSET = (RECORDS_OFFSET + RECORD_LIMIT * sizeof(TestNode) + 4095) / 4096 * 4096;
constexpr uint32_t MAP_LIMIT = 150001;  // no power of two: the last growth stops at the room

// Marks of the drawn keys: four values, so that many keys share one, spread
// over both halves of an entry's mark bits.
uint32_t mark_of_key(uint64_t key) {
    return static_cast<uint32_t>((key >> 8) % 4) * (SLOT_MAP_MARK_MASK / 3);
}

int32_t used_slots[RECORD_LIMIT];
UsedSlots used = {used_slots, 0, nullptr, 0};

class DenseTableTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test_support::map_arenas_once(); }
    void SetUp() override {
        search_a::thread_a().arena.zero();
        table = {RECORDS_OFFSET, MAP_OFFSET, RECORD_LIMIT, MAP_LIMIT, SLOT_MAP_FIRST_CAPACITY, &used,
                 &search_a::thread_a().arena};
        table.empty();
        plain.assign(SLOTS, 0);
    }
    void TearDown() override { search_a::thread_a().arena.zero(); }

    // Stores `count` drawn keys (some of them again) through the probe rule of
    // the node tables, checking every slot looked at against the plain table
    // (0 empty, else the key stored there). Returns the keys stored.
    std::vector<uint64_t> insert_drawn(int count, uint32_t seed) {
        std::mt19937 draw(seed);
        std::vector<uint64_t> stored;
        for (int k = 0; k < count; ++k) {
            const bool again = !stored.empty() && draw() % 4 == 0;
            const uint64_t key = again ? stored[draw() % stored.size()] : (uint64_t{draw()} << 8) + 1;
            uint32_t slot = static_cast<uint32_t>(key % 7919);  // crowded homes: long probes
            for (;;) {
                TestNode* const n = table.at(slot);
                bool filled = false;
                const TestNode* const marked = table.find(slot, mark_of_key(key), &filled);
                EXPECT_EQ(filled, plain[slot] != 0) << "slot " << slot;
                const bool same_mark = plain[slot] != 0 && mark_of_key(plain[slot]) == mark_of_key(key);
                EXPECT_EQ(marked, same_mark ? n : nullptr) << "slot " << slot;
                if (plain[slot] == 0) {
                    EXPECT_EQ(n, nullptr) << "slot " << slot;
                    TestNode* const fresh =
                        table.fill(slot, mark_of_key(key), [](const TestNode& r) { return mark_of_key(r.key); });
                    EXPECT_EQ(fresh, table.records() + used.count - 1);
                    bool zero = fresh->key == 0;
                    for (const uint64_t word : fresh->filler) zero = zero && word == 0;
                    EXPECT_TRUE(zero) << "record " << used.count - 1 << " handed out with old bytes";
                    fresh->key = key;
                    for (uint64_t& word : fresh->filler) word = key;
                    plain[slot] = key;
                    stored.push_back(key);
                    break;
                }
                if (n == nullptr) {
                    ADD_FAILURE() << "slot " << slot << " lost its record";
                    return stored;
                }
                EXPECT_EQ(n->key, plain[slot]) << "slot " << slot;
                if (n->key == key) break;
                slot = next_slot(slot, SLOTS);
            }
        }
        return stored;
    }

    // Every slot of the plain table, filled or not, answers alike.
    void expect_same_everywhere() {
        for (uint32_t s = 0; s < SLOTS; ++s) {
            const TestNode* const n = table.at(s);
            if (plain[s] == 0) {
                ASSERT_EQ(n, nullptr) << "slot " << s;
            } else {
                ASSERT_NE(n, nullptr) << "slot " << s;
                ASSERT_EQ(n->key, plain[s]) << "slot " << s;
                bool filled = false;
                ASSERT_EQ(table.find(s, mark_of_key(plain[s]), &filled), n) << "slot " << s;
                ASSERT_EQ(table.find(s, (mark_of_key(plain[s]) + 1) & SLOT_MAP_MARK_MASK, &filled), nullptr);
                ASSERT_TRUE(filled) << "slot " << s;
            }
        }
    }

    DenseTable<TestNode> table{};
    std::vector<uint64_t> plain;


    // Drawn rounds of inserts, each checked slot by slot and then emptied.
    void run_rounds() {
    struct Round {
        int inserts;
        uint32_t seed;
    };
    // The 90,000-insert round fills the map's whole room; the rounds after it
    // take records it left behind.
    const std::vector<Round> rounds = {{300, 1}, {5000, 2}, {90000, 3}, {40, 4}, {3000, 5}};
    for (const Round& r : rounds) {
        const std::vector<uint64_t> stored = insert_drawn(r.inserts, r.seed);
        ASSERT_FALSE(HasFailure()) << "round " << r.seed;
        EXPECT_EQ(used.count, static_cast<int32_t>(stored.size()));
        EXPECT_LE(table.capacity, MAP_LIMIT);
        EXPECT_GE(table.capacity, static_cast<uint32_t>(used.count));
        expect_same_everywhere();
        table.empty();
        EXPECT_EQ(used.count, 0);
        EXPECT_EQ(table.capacity, SLOT_MAP_FIRST_CAPACITY);
        plain.assign(SLOTS, 0);
        expect_same_everywhere();
    }
    }
};

TEST_F(DenseTableTest, AnswersLikePlainTableThroughGrowthAndEmptying) { run_rounds(); }

// With the owner keeping the records' marks, growths bind from that list and
// answer alike.
TEST_F(DenseTableTest, AnswersLikePlainTableWithMarksKeptByTheOwner) {
    std::vector<uint16_t> marks(RECORD_LIMIT);
    table.marks = marks.data();
    run_rounds();
}

TEST_F(DenseTableTest, ZeroedArenaLeavesEmptyTable) {
    insert_drawn(2000, 7);
    ASSERT_FALSE(HasFailure());
    search_a::thread_a().arena.zero();
    table.empty();
    plain.assign(SLOTS, 0);
    expect_same_everywhere();
    insert_drawn(700, 8);
    expect_same_everywhere();
}

}  // namespace
