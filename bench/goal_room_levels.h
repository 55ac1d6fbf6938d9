#pragma once
// Levels on which thread B chooses its goal-room search: the goals form one
// room that the player must end in, and the area where the boxes start can
// pull at most one box out of the finished room. Each one is solved by the
// goal-room search in well under a second; the plan of the last two is
// followed in several stages.

namespace bench {

struct GoalRoomLevel {
    const char* name;
    const char* text;
};

inline constexpr GoalRoomLevel goal_room_levels[] = {
    // A one-wide goal column entered from the side near its closed top; the
    // boxes go down past it into the lower room and are pushed back up.
    {"goal-column",
     "###########\n"
     "#    ######\n"
     "# $ $# .###\n"
     "#  $   .###\n"
     "# $ $##.###\n"
     "#    ##.###\n"
     "#######.###\n"
     "####### ###\n"
     "###      ##\n"
     "###   @  ##\n"
     "###      ##\n"
     "###########\n"},
    // The same column, with three of its goals moved into the lower room.
    {"column-and-room",
     "############\n"
     "#     ######\n"
     "# $ $ # .###\n"
     "# $ $   .###\n"
     "#  $ $##.###\n"
     "#     ## ###\n"
     "######## ###\n"
     "####     . #\n"
     "####  .  @ #\n"
     "####     . #\n"
     "############\n"},
    // A door below a block of goals with a free square in its middle: from
    // outside only the door box can be pulled away.
    {"door-block",
     "#########\n"
     "#       #\n"
     "#   @   #\n"
     "#   #   #\n"
     "## . .###\n"
     "## ...###\n"
     "#### ####\n"
     "#       #\n"
     "# $ $ $ #\n"
     "#  $ $  #\n"
     "#       #\n"
     "#########\n"},
    // The goal block at the side of a narrow room: three stages.
    {"narrow-room",
     "#########\n"
     "#   #####\n"
     "#   #####\n"
     "#   #####\n"
     "# @ . .##\n"
     "#   ...##\n"
     "##### ###\n"
     "#       #\n"
     "#  $ $  #\n"
     "# $ $ $ #\n"
     "#       #\n"
     "#########\n"},
    // The goal block at the side of a low room: four stages.
    {"low-room",
     "##########\n"
     "#    #####\n"
     "# @  . .##\n"
     "#    ...##\n"
     "###### ###\n"
     "#        #\n"
     "#  $ $   #\n"
     "# $ $ $  #\n"
     "#        #\n"
     "##########\n"},
};

inline constexpr int goal_room_level_count = sizeof(goal_room_levels) / sizeof(goal_room_levels[0]);

}  // namespace bench
