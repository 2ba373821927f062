#pragma once
#include <string>
#include <string_view>
#include <vector>

// Gathers bytes from the port into CR LF lines. An LF without a CR before it
// stays in the line; a line that reaches kLineBytes without CR LF is emptied
// at the next byte, which is dropped.
class LineAssembler {
public:
    static constexpr size_t kLineBytes = 2048;

    // Appends bytes; every line they complete (without its CR LF) goes to done.
    void Feed(std::string_view bytes, std::vector<std::string>& done);
    void Clear();
    const std::string& Pending() const { return line_; }

private:
    std::string line_;
    bool crSeen_ = false;
};
