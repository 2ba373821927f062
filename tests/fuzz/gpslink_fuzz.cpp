// The driver's advised texts as the main program reads them: each line of
// the input is one text, read into a live list of a default object and two
// units with nothing connected, every other line with a map view.

#include <cstdint>
#include <string>
#include <string_view>

#include "mapdoc/movingobjects.h"
#include "shell/gpslink.h"
#include "tests/fuzz/fuzzinput.h"

namespace {

class FuzzHost : public CGpsLinkHost {
public:
    bool HasActiveView() const override { return view; }
    void CenterOn(int32_t, int32_t) override {}
    void CheckEntryWarning(int32_t, int32_t) override {}
    void InvalidateObject(const CMarker&) override {}
    void SearchMarkerChanged() override {}
    void MovingObjectChanged(CMarker* object, bool) override
    {
        if (!object)
            __builtin_trap();
    }
    bool AutoFollow() const override { return true; }
    bool view = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMarkerArray live;
    for (const char* phone : {"", "0311", "0311"}) {
        live.push_back(std::make_unique<CMarker>());
        live.back()->m_phone = phone;
    }
    FuzzHost host;
    CGpsLink link(live, host);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t end = input.find('\n');
        link.OnDriverText(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
        host.view = !host.view;
    }
    for (size_t i = 0; i < live.size(); ++i) {
        if ((live[i]->m_flags & ~0x000F) != 0 || live[i]->m_label.size() > 300)
            __builtin_trap();
        for (size_t j = 0; j < i; ++j)
            if (live[i]->m_id == live[j]->m_id)
                __builtin_trap();
    }
    ClearMarker(theSearchMarker);
    return 0;
}
