// A report or statistics file that is the level file, or that is the other
// output, however its path is spelt, is refused before anything is written:
// exit 1, one line on standard error naming both paths, every file as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"

using namespace program_runner;

namespace {

// Every file of a directory by name, with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = read_file(entry.path().string());
    return files;
}

// The value that follows `key` in the arguments.
std::string value_of(const std::vector<std::string>& args, const std::string& key) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == key) return args[i + 1];
    return "";
}

struct ClashCase {
    const char* name;
    std::vector<std::string> args;  // after -in levels.txt, names in the files' folder
    const char* key;                // the refused output
    const char* other_key;          // the file it would overwrite
};

}  // namespace

TEST(OutputClash, AnOutputOverAnotherFileOfTheRunIsRefusedBeforeAnyWrite) {
    const ClashCase cases[] = {
        {"-out is -in by the same path", {"-out", "levels.txt"}, "-out", "-in"},
        {"-out is -in spelt with ./", {"-out", "./levels.txt"}, "-out", "-in"},
        {"-out is a hard link to -in", {"-out", "hard.txt"}, "-out", "-in"},
        {"-out is a symbolic link to -in", {"-out", "soft.txt"}, "-out", "-in"},
        {"-stats is -in", {"-out", "report.txt", "-stats", "levels.txt"}, "-stats", "-in"},
        {"-stats is -out, neither there yet",
         {"-out", "report.txt", "-stats", "./report.txt"},
         "-stats",
         "-out"},
        {"-stats is an existing -out", {"-out", "old.txt", "-stats", "old.txt"}, "-stats", "-out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string files = dir / "files";
        ASSERT_EQ(mkdir(files.c_str(), 0755), 0);
        write_file(files + "/levels.txt",
                   "; two levels\n#####\n#@$.#\n#####\n\n######\n#.$ @#\n######\n");
        write_file(files + "/old.txt", "an older report\r\n");
        ASSERT_EQ(link((files + "/levels.txt").c_str(), (files + "/hard.txt").c_str()), 0);
        ASSERT_EQ(symlink("levels.txt", (files + "/soft.txt").c_str()), 0);
        const auto before = snapshot(files);

        // Run inside the files' folder, so that the names stand as typed.
        std::vector<std::string> args = {"-in", "levels.txt", "-time", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", files,
                                            binary()};
        command.insert(command.end(), args.begin(), args.end());
        Child child(command, dir.path());
        ASSERT_TRUE(child.wait(60));

        EXPECT_EQ(child.exit_code(), 1);
        EXPECT_EQ(child.err(), "boxsolver: " + std::string(c.key) + " " + value_of(args, c.key) +
                                   " is the same file as " + c.other_key + " " +
                                   value_of(args, c.other_key) + "\n");
        EXPECT_EQ(child.out(), "");
        EXPECT_EQ(snapshot(files), before) << "a file was created, changed or removed";
    }
}
