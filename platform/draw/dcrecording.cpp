/*
 * Copies the name of each logged call into a list.
 */
#include "platform/draw/dcrecording.h"

std::vector<std::string> CRecordingDC::Calls() const
{
    std::vector<std::string> calls;
    for (const DrawRecord& r : m_records)
        calls.push_back(r.call);
    return calls;
}
