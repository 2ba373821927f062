// The control server's command texts: each line of the input is one command,
// its first byte choosing the code, run against the program-wide lists with
// a modal dialog sometimes open; then what is left waiting runs.

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "mapdoc/ddecommands.h"
#include "mapdoc/movingobjects.h"
#include "tests/fuzz/customfuzz.h"
#include "tests/fuzz/fuzzinput.h"

namespace {

// Feeds one command handler a series of lines, with this host answering its questions about the
// view, the dialog and the edited object. The lines share the handler and the lists, so a command
// acts on what earlier ones left. At the end the dialog counts as closed, the waiting commands
// run, and the lists must be consistent before everything is cleared.
class FuzzHost : public CDdeCommandHost {
public:
    bool HasActiveView() const override { return true; }
    bool IsModalActive() const override { return modal; }
    bool IsEditedBySheet(const CDrawObj* object) const override { return object == theCustomInfoList.GetHead(); }
    bool modal = false;
};

constexpr int kCodes[] = {kDdeSearchResult, kDdeMove,   kDdeScale, kDdeRunMacro, kDdeAdd,
                          kDdeDelete,       kDdeEdit,   kDdeMode,  kDdeSelect,   kDdeExit,
                          kDdeMarkup,       kDdeOtherItem};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetCustomInfo();
    FuzzHost host;
    CDdeCommands commands(host);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
        if (line.empty())
            continue;
        const auto selector = static_cast<unsigned char>(line[0]);
        host.modal = (selector & 0x80) != 0;
        // The top bit has set the modal state and the low seven bits pick one of 12 codes: 0x8D
        // opens the dialog and gives 13 % 12 = 1, kDdeMove.
        commands.OnDdeCommand(kCodes[(selector & 0x7F) % std::size(kCodes)], line.substr(1));
        std::string answer;
        (void)commands.Request(line.substr(1, 8), &answer);
    }
    // Must come before RunDeferred, since commands held back for a dialog are expected to run now.
    host.modal = false;
    commands.RunDeferred();
    if (commands.HasDeferred())
        __builtin_trap();
    CheckCustomInfo();
    // A search hit no longer in the main list would be a stale pointer, for example after a
    // delete.
    for (POSITION pos = theSearchResultList.GetHeadPosition(); pos;)
        if (!theCustomInfoList.Find(theSearchResultList.GetNext(pos)))
            __builtin_trap();
    ClearCustomInfo();
    // The markers are program-wide too and would otherwise carry over into the next input.
    ClearMarker(theSearchMarker);
    ClearMarker(theMarkupMarker);
    return 0;
}
