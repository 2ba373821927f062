/*
 * Checks how a second start of the program passes a document to the one already running, as a DDE
 * execute of the form [open("path")]. The path is UTF-8 on both ends and CP932 in between, and it
 * must be absolute. The tests cover building and parsing that text, then the server that receives
 * it, then the client that sends it. When the hand-over fails, the client gets false and is left
 * to open the document itself.
 */
#include "platform/dde/shellopen.h"
#include "platform/text/cp932.h"
#include "tests/support/privatebus.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(ShellOpenCommand, TheExecuteTextAndItsParse)
{
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> text;  // CP932
    };
    // The frame takes 10 bytes, 7 before the path and 3 after it, so a path of 245 bytes gives
    // exactly the 255 that a DDE text may have, and 246 is one too many.
    const Case cases[] = {
        {"plain", "/home/u/map/a.rxf", std::string("[open(\"/home/u/map/a.rxf\")]")},
        {"Japanese and spaces", "/地図 1/日本全図.rxf",
         std::string("[open(\"/\x92\x6e\x90\x7d 1/\x93\xfa\x96\x7b\x91\x53\x90\x7d.rxf\")]")},
        {"relative", "map/a.rxf", std::nullopt},
        {"quote", "/a\"b.rxf", std::nullopt},
        {"newline", "/a\nb.rxf", std::nullopt},
        {"not CP932", "/한국.rxf", std::nullopt},
        {"too long", "/" + std::string(245, 'a'), std::nullopt},
        {"longest", "/" + std::string(244, 'a'), "[open(\"/" + std::string(244, 'a') + "\")]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellOpenCommand(c.path), c.text) << c.name;
        if (c.text) {
            EXPECT_EQ(ParseShellOpenCommand(*c.text), c.path) << c.name;
        }
    }
    struct Refused {
        const char* name;
        std::string text;
    };
    // The text can come from any program on the bus, so the parser repeats the path checks itself
    // and accepts exactly one complete command.
    const Refused refused[] = {
        {"empty", ""},
        {"no path", "[open(\"\")]"},
        {"relative", "[open(\"a.rxf\")]"},
        {"another command", "[print(\"/a.rxf\")]"},
        {"two commands", "[open(\"/a.rxf\")][open(\"/b.rxf\")]"},
        {"unclosed", "[open(\"/a.rxf\")"},
        {"control character", "[open(\"/a\tb.rxf\")]"},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(ParseShellOpenCommand(r.text), std::nullopt) << r.name;
    // The command word is matched without case; the path keeps its spelling.
    EXPECT_EQ(ParseShellOpenCommand("[OPEN(\"/a.rxf\")]"), "/a.rxf");
}

TEST(ShellOpen, TheServerOpensWhatAnotherStartHandsIt)
{
    // Comes before Start, so that the server and the peer meet on the same private bus.
    UsePrivateBus();
    std::vector<std::string> opened;
    CShellOpenServer server;
    ASSERT_TRUE(server.Start("PlennaSys", [&](const std::string& path) { opened.push_back(path); }));

    // Service and topic match without case, so "Topic" is refused and "system" accepted. The
    // second execute carries a relative path and has to fail.
    BusPeer peer({"connect plennasys Topic", "connect PLENNASYS system", "execute [open(\"/地図/日本全図.rxf\")]",
                  "execute [open(\"日本全図.rxf\")]"});
    ASSERT_TRUE(peer.Expect("connect failed"));
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Expect("result execute ok"));
    // The execute may be acknowledged before the document is opened, so the opening is awaited
    // separately.
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"/地図/日本全図.rxf"});
    ASSERT_TRUE(peer.Sync());
    const std::vector<std::string>& lines = peer.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("result execute fail", 0) == 0; }));
    EXPECT_EQ(opened.size(), 1u);
}

TEST(ShellOpen, AServerThatIsNotReadyRefusesSoTheLaterStartOpensItself)
{
    UsePrivateBus();
    bool ready = false;
    std::vector<std::string> opened;
    CShellOpenServer server;
    // Readiness is asked for at the execute, not at the connect, so the peer gets its conversation
    // either way. `ready` is captured by reference and can change while the server runs.
    ASSERT_TRUE(server.Start("PlennaSys", [&](const std::string& path) { opened.push_back(path); },
                             [&] { return ready; }));
    BusPeer peer({"connect PlennaSys System", "execute [open(\"/a.rxf\")]"});
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Sync());
    const std::vector<std::string>& lines = peer.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("result execute fail", 0) == 0; }));
    ready = true;
    peer.Send("execute [open(\"/b.rxf\")]");
    ASSERT_TRUE(peer.Expect("result execute ok"));
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    // Just the second document: the refused one was not kept for later, since the start that sent
    // it opens it itself.
    EXPECT_EQ(opened, std::vector<std::string>{"/b.rxf"});
}

TEST(ShellOpen, ALaterStartHandsItsDocumentToTheRunningProgram)
{
    UsePrivateBus();
    // Nobody has registered the service yet, so there is no program to hand the document to.
    EXPECT_FALSE(HandShellOpenToRunningProgram("PlennaSys", "/a.rxf", 2000));

    // The topic is served before the name is registered, so whoever finds the name also finds the
    // topic.
    BusPeer peer({"serve PlennaSys System", "register PlennaSys"});
    ASSERT_TRUE(peer.Expect("register ok"));
    EXPECT_TRUE(HandShellOpenToRunningProgram("PlennaSys", "/地図 1/日本全図.rxf", 5000));
    EXPECT_TRUE(peer.Expect("execute System [open(\"/地図 1/日本全図.rxf\")]"));
    // A path the execute text cannot carry is not handed over.
    EXPECT_FALSE(HandShellOpenToRunningProgram("PlennaSys", "relative.rxf", 2000));
}

}  // namespace
