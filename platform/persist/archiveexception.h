#pragma once

#include <stdexcept>

// What a damaged or unsuitable archive raises. Callers catch it around
// loading and turn it into their default or message.
class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        none,
        generic,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };

    explicit CArchiveException(Cause cause);

    Cause m_cause;
};
