#pragma once
// Test helper for the tests that run the real program: starts the boxsolver
// binary as a child process with its standard output and error caught in
// files, and reads back the report and the statistics it leaves.

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace program_runner {

inline const char* binary() {
    return BX_BINARY_DIR "/boxsolver";
}

// The independent report checker, when the shared tools stand beside the sources.
inline std::string checker_path() {
    return BX_SOURCE_DIR "/../shared/tools/verify_report.py";
}

inline bool file_exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void write_file(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
   public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/boxsolver-e2e-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
    }
    ~TempDir() {
        if (!path_.empty())
            nftw(
                path_.c_str(),
                [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

   private:
    std::string path_;
};

// A child process running the program (or another command) with stdout and
// stderr going to files of the given directory, named after `tag`.
class Child {
   public:
    Child(const std::vector<std::string>& command, const std::string& dir,
          const std::string& tag = "program")
        : out_path_(dir + "/" + tag + ".stdout"), err_path_(dir + "/" + tag + ".stderr") {
        std::vector<char*> argv;
        for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) _exit(126);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() { return !reaped_ && !poll(); }

    // Waits for the end; false when it had not ended after `limit_s` seconds
    // (then the child is killed): a guard against a hang, not a speed test.
    bool wait(int limit_s) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
        while (!poll()) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status_, 0);
                reaped_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    void kill_now() {
        if (!reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
    }

    bool exited() const { return reaped_ && WIFEXITED(status_); }
    int exit_code() const { return exited() ? WEXITSTATUS(status_) : -1; }
    int signal() const { return reaped_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    std::string out() const { return read_file(out_path_); }
    std::string err() const { return read_file(err_path_); }

   private:
    bool poll() {
        if (reaped_) return true;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
        return reaped_;
    }

    std::string out_path_;
    std::string err_path_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
};

// One level's entry of a report.
struct Entry {
    int number = 0;
    std::vector<std::string> map;
    int seconds = -1;
    bool solved = false;  // a Solution line was written
    std::string solution;
};

struct Report {
    std::string problem;  // empty when the report is well formed
    std::vector<std::string> header;
    std::vector<Entry> entries;
};

// Reads a report strictly: CR LF line ends only, the three header lines and an
// empty line, then whole entries up to the end of the file.
inline Report parse_report(const std::string& raw) {
    Report r;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < raw.size()) {
        const size_t end = raw.find("\r\n", start);
        if (end == std::string::npos) {
            r.problem = "text after the last CR LF";
            return r;
        }
        std::string line = raw.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) {
            r.problem = "a bare CR or LF in line " + std::to_string(lines.size() + 1);
            return r;
        }
        lines.push_back(line);
        start = end + 2;
    }
    if (lines.size() < 4 || lines[1] != std::string(53, '-') || lines[2].rfind("-in ", 0) != 0 ||
        !lines[3].empty()) {
        r.problem = "bad header";
        return r;
    }
    r.header.assign(lines.begin(), lines.begin() + 3);
    size_t i = 4;
    while (i < lines.size()) {
        Entry e;
        if (lines[i].rfind("Level ", 0) != 0) {
            r.problem = "expected a Level line at line " + std::to_string(i + 1);
            return r;
        }
        e.number = std::atoi(lines[i].c_str() + 6);
        ++i;
        while (i < lines.size() && lines[i].rfind("Time ", 0) != 0) e.map.push_back(lines[i++]);
        if (i >= lines.size()) {
            r.problem = "entry without a Time line";
            return r;
        }
        const std::string& t = lines[i];
        if (t.size() < 9 || t.compare(t.size() - 3, 3, "sec") != 0) {
            r.problem = "bad Time line";
            return r;
        }
        e.seconds = std::atoi(t.c_str() + 5);
        ++i;
        if (i < lines.size() && lines[i] == "Solution") {
            if (i + 2 >= lines.size() || !lines[i + 2].empty()) {
                r.problem = "solution not followed by an empty line";
                return r;
            }
            e.solved = true;
            e.solution = lines[i + 1];
            i += 3;
        } else if (i < lines.size() && lines[i].empty()) {
            ++i;
        } else {
            r.problem = "entry not ended by an empty line";
            return r;
        }
        r.entries.push_back(e);
    }
    return r;
}

// One line of the statistics file.
struct StatsRow {
    int level = 0;
    int result = -1;
    long long milliseconds = -1;
};

// Reads the CSV; rows end up empty when the header is not the expected one.
inline std::vector<StatsRow> parse_stats(const std::string& raw) {
    std::vector<StatsRow> rows;
    std::istringstream in(raw);
    std::string line;
    if (!std::getline(in, line) ||
        line != "level,result,milliseconds,winner,method_b,nodes_a,nodes_b,moves,pushes,nodes_extra")
        return rows;
    while (std::getline(in, line)) {
        StatsRow row;
        if (std::sscanf(line.c_str(), "%d,%d,%lld", &row.level, &row.result, &row.milliseconds) ==
            3)
            rows.push_back(row);
    }
    return rows;
}

// The map lines of a level text, for comparison with a report entry.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct CheckerVerdict {
    bool ran = false;  // false when the checker is not there
    int status = -1;   // 0: the report is well formed and every solution solves its map
    std::string output;
};

// Runs the independent checker on a report, without a level file: it reads the
// report's layout and replays every solution on the map printed above it.
inline CheckerVerdict run_checker(const std::string& report, const std::string& dir) {
    CheckerVerdict v;
    if (!file_exists(checker_path())) return v;
    Child c({"/usr/bin/env", "python3", checker_path(), report, "--quiet"}, dir, "checker");
    v.ran = true;
    c.wait(600);
    v.status = c.exit_code();
    v.output = c.out() + c.err();
    return v;
}

}  // namespace program_runner
