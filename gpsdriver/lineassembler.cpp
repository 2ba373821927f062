/*
 * Carries the unfinished line, and whether its last byte was a CR, from one Feed() to the next, so
 * a CR LF split between two calls still ends the line.
 */
#include "gpsdriver/lineassembler.h"

void LineAssembler::Feed(std::string_view bytes, std::vector<std::string>& done)
{
    for (char c : bytes) {
        if (line_.size() >= kLineBytes) {
            line_.clear();
            crSeen_ = false;  // the CR went with the line
            continue;
        }
        line_.push_back(c);
        if (c == '\r') {
            crSeen_ = true;
        } else if (c == '\n' && crSeen_) {
            // The CR and LF are both in line_ already, so its size is at least 2.
            line_.resize(line_.size() - 2);
            done.push_back(std::move(line_));
            line_.clear();
            crSeen_ = false;
        } else {
            crSeen_ = false;
        }
    }
}

void LineAssembler::Clear()
{
    line_.clear();
    crSeen_ = false;
}
