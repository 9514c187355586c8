#pragma once
// A text output of a run, a line at a time: a file, standard output ("-"), or lines kept in
// memory for tests. The first error on the way is kept and told when the file is finished, so
// that an output that could not be written whole is never reported as written.
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class LineFile {
public:
    LineFile() = default;
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    ~LineFile();

    // path "-" is standard output; an empty path writes nothing.
    bool open(const std::string& path, std::string* error);
    // Keeps the lines in memory instead (for tests).
    void recordInto(std::vector<std::string>* lines) { lines_ = lines; }
    bool active() const { return file_ || lines_; }

    void line(const std::string& s);
    // What is buffered goes out now (the run may end abruptly after this line).
    void flush();
    // Writes out what is buffered and closes the file: false, with the reason, when any line
    // could not be written.
    bool finish(std::string* error);

private:
    std::FILE* file_ = nullptr;
    int writeError_ = 0;  // the errno of the first line that could not be written
    bool ownsFile_ = false;
    std::vector<std::string>* lines_ = nullptr;
};

}  // namespace platform
