#pragma once
// Test level: four boxes in two rooms. Thread B's forward side hands over
// after a few dozen nodes and its backward side then needs a few hundred
// more, so a store cut to some hundred nodes fills on the backward side.

namespace test_support {

inline constexpr const char* FOUR_BOXES_TWO_ROOMS =
    "##########\n"
    "#   #    #\n"
    "# $ # $$ #\n"
    "#    $   #\n"
    "### ## ###\n"
    "#  .   . #\n"
    "#    ..  #\n"
    "#  @     #\n"
    "##########\n";

}  // namespace test_support
