#pragma once
#include "platform/draw/dc.h"

// A device context that logs every drawing call with the state it drew with,
// so tests can check what was drawn. It draws into an image as well when given one.
class CRecordingDC : public CDC {
public:
    CRecordingDC() { SetLog(&m_records); }
    explicit CRecordingDC(QImage& image) : CDC(image) { SetLog(&m_records); }

    const std::vector<DrawRecord>& Records() const { return m_records; }
    // The names of the calls, in order.
    std::vector<std::string> Calls() const;
    void Clear() { m_records.clear(); }

private:
    std::vector<DrawRecord> m_records;
};
