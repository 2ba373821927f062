/*
 * Feeds byte chunks to a fresh LineAssembler per case and compares the completed lines, then the
 * bytes still pending. A line ends at CR LF, even when the pair is split between two reads; a CR
 * or LF on its own remains part of the text.
 */
#include <gtest/gtest.h>

#include "gpsdriver/lineassembler.h"

namespace {

TEST(LineAssembler, LinesAcrossReads)
{
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> lines;
        std::string pending;
    };
    const std::string full(2048, 'x');
    // The buffer holds 2048 bytes. With it full, the 'y' of "yz\r\n" clears the buffer and is
    // itself lost, leaving "z".
    const Case cases[] = {
        {"OneLine", {"$GPGLL,1\r\n"}, {"$GPGLL,1"}, ""},
        {"CrInOneReadLfInTheNext", {"$GPGLL,1\r", "\n$GP"}, {"$GPGLL,1"}, "$GP"},
        {"LoneLfStaysInTheLine", {"ab\ncd\r\n"}, {"ab\ncd"}, ""},
        {"LfAloneAtTheEndIsNotComplete", {"ab\n"}, {}, "ab\n"},
        {"CrNotFollowedByLfStays", {"a\rb\r\n"}, {"a\rb"}, ""},
        {"EmptyLine", {"\r\n"}, {""}, ""},
        {"TwoLinesInOneRead", {"a\r\nb\r\nc"}, {"a", "b"}, "c"},
        {"ByteAfterFullLineEmptiesItAndIsDropped", {full, "yz\r\n"}, {"z"}, ""},
        {"FullLineEndingInCrLosesIt", {full.substr(0, 2047) + "\r", "\n\nq\r\n"}, {"\nq"}, ""},
        {"FullLineCompletedByItsLastBytes", {full.substr(0, 2046) + "\r\n"}, {full.substr(0, 2046)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineAssembler assembler;
        std::vector<std::string> lines;
        for (const std::string& read : c.reads)
            assembler.Feed(read, lines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(assembler.Pending(), c.pending);
    }
}

}  // namespace
