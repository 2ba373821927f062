#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gpsdriver/itempublisher.h"
#include "gpsdriver/positiontexts.h"
#include "platform/dde/ddeservice.h"

// The DDE server "GPS", topic "Position", item "gpinfo" in CF_TEXT. It
// publishes the item text and hands each execute, with its own text, to the
// window as a posted code. Only the session bus's own user reaches it.
class CPositionServer : public ItemPublisher {
public:
    using CommandHandler = std::function<void(DdeCode code, const std::string& text)>;

    explicit CPositionServer(CommandHandler onCommand);
    ~CPositionServer() override;
    CPositionServer(const CPositionServer&) = delete;
    CPositionServer& operator=(const CPositionServer&) = delete;

    // Initialises DDE and registers the service; false without a session bus.
    bool Start();
    void Stop();
    bool Running() const { return dde_.Instance() != 0; }

    // Replaces the item text and advises it.
    void Publish(const std::string& text) override;
    const std::string& ItemText() const { return itemText_; }

    // -1 unless fmt is CF_TEXT and the item is "gpinfo", else 0.
    static int CheckAdviseItem(uint32_t fmt, const std::string& item);

private:
    HDDEDATA Callback(uint32_t type, uint32_t fmt, HSZ hsz1, HSZ hsz2, HDDEDATA data);
    void Post(DdeCode code, std::string text);

    CommandHandler onCommand_;
    CDdeService dde_;
    std::string itemText_;
    // Cleared on Stop, so work posted before it finds nobody to call.
    std::shared_ptr<bool> alive_;
};
