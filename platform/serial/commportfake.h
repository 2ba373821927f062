#pragma once
#include "platform/serial/commport.h"

#include <cstdint>
#include <string>
#include <vector>

class Clock;

// A port for tests that records what a pseudo-terminal cannot show: every
// DTR change and every write, stamped with the clock's tick count. The test
// (or a scripted peer) plays the device: Feed() what it sends, TakeOutput()
// what the program wrote.
class CommPortFake final : public CommPort {
public:
    struct DtrChange {
        uint32_t tick;
        bool on;
    };
    struct Written {
        uint32_t tick;
        std::string bytes;
    };

    // Stamps with the installed clock (TheClock()) at each change, or with
    // the given one.
    CommPortFake() = default;
    explicit CommPortFake(const Clock& clock) : clock_(&clock) {}

    bool Open(std::string_view name, int baud) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    size_t BytesWaiting() override;
    size_t Read(char* data, size_t max) override;
    size_t Write(std::string_view data) override;
    bool SetDtr(bool on) override;

    // Open fails from now on (a missing or busy device).
    void SetOpenFails(bool fails) { openFails_ = fails; }
    const std::string& Name() const { return name_; }
    int Baud() const { return baud_; }
    int OpenCount() const { return openCount_; }

    // DTR as the device sees it: raised by Open, dropped by Close.
    bool Dtr() const { return dtr_; }
    const std::vector<DtrChange>& DtrChanges() const { return dtrChanges_; }
    const std::vector<Written>& Writes() const { return writes_; }

    // Bytes the device sends; kept only while open, as a closed port loses them.
    void Feed(std::string_view bytes);
    // What the program wrote since the last call.
    std::string TakeOutput();

private:
    uint32_t Tick() const;

    const Clock* clock_ = nullptr;
    bool open_ = false;
    bool openFails_ = false;
    bool dtr_ = false;
    std::string name_;
    int baud_ = 0;
    int openCount_ = 0;
    std::string input_;
    std::string output_;
    std::vector<DtrChange> dtrChanges_;
    std::vector<Written> writes_;
};
