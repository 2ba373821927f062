/*
 * Gives each archive failure cause a fixed English text, which the exception's constructor hands
 * to std::runtime_error for what() while m_cause keeps the code.
 */
#include "platform/persist/archiveexception.h"

namespace {

const char* CauseText(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::none: return "no archive error";
    case CArchiveException::generic: return "archive error";
    case CArchiveException::readOnly: return "archive is loading";
    case CArchiveException::endOfFile: return "archive ends early";
    case CArchiveException::writeOnly: return "archive is storing";
    case CArchiveException::badIndex: return "archive has a bad object or class index";
    case CArchiveException::badClass: return "archive has an unknown or unexpected class";
    case CArchiveException::badSchema: return "archive has a class of another schema";
    }
    // Reached just for a value outside the enum, such as a cast integer, so the function still
    // returns a text.
    return "archive error";
}

}  // namespace

CArchiveException::CArchiveException(Cause cause) : std::runtime_error(CauseText(cause)), m_cause(cause) {}
