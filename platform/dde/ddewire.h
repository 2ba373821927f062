#pragma once
#include "platform/dde/dde.h"
#include "platform/dde/ddehandles.h"

#include <QByteArray>
#include <optional>
#include <string>

// Checks of what travels between instances.
namespace dde_detail {

// Non-text data has no limit of its own; this keeps a peer from making us hold
// more than any DDE text could need.
constexpr qsizetype kMaxDataBytes = 64 * 1024;

inline uint32_t BaseType(uint32_t type)
{
    return type & ~(XTYPF_ACKREQ | XTYPF_NODATA);
}

// A payload that arrives or leaves: executes and texts keep to 255 bytes plus NUL.
inline std::optional<std::string> Payload(uint32_t baseType, uint32_t fmt, const std::string& bytes)
{
    if (baseType == XTYP_EXECUTE || fmt == DDE_CF_TEXT)
        return WireText(bytes);
    if (static_cast<qsizetype>(bytes.size()) > kMaxDataBytes)
        return std::nullopt;
    return bytes;
}

inline bool ValidName(const QByteArray& name)
{
    return name.size() <= static_cast<qsizetype>(kDdeMaxNameBytes) && !name.contains('\0');
}

// The acknowledgement sent for a callback's result.
inline uint AckFlags(HDDEDATA result)
{
    return static_cast<uint>(result & (DDE_FACK | DDE_FBUSY | 0xFF));
}

}  // namespace dde_detail
