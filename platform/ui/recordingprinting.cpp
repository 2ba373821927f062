/*
 * Answers print requests from the test's queues and turns jobs into PDF bytes held in memory.
 * MakeDevice first appends a record to prints, then hands out a device that knows the record's
 * index; the device fills in the page count and bytes when it is destroyed. A test must therefore
 * let go of the device before reading them.
 */
#include "platform/ui/recordinguiservices.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

// The printing part of the recording UI services: jobs go to PDF in memory.

namespace {

class RecordedPdf : public QPdfWriter {
public:
    // The record is held by index because a later job may make the vector reallocate. The log must
    // outlive the device and keep its earlier entries in place.
    RecordedPdf(std::vector<RecordingUiServices::PrintRecord>* log, size_t index, QBuffer* buffer)
        : QPdfWriter(buffer), log_(log), index_(index), buffer_(buffer)
    {
        setResolution(600);
    }
    // Painting must have ended by now: QPainter::end writes the closing part of the PDF, and the
    // bytes are copied out here.
    ~RecordedPdf() override
    {
        (*log_)[index_].pages = pages_;
        (*log_)[index_].pdf = buffer_->data().toStdString();
        delete buffer_;
    }
    bool newPage() override
    {
        ++pages_;
        return QPdfWriter::newPage();
    }

private:
    std::vector<RecordingUiServices::PrintRecord>* log_;
    size_t index_;
    QBuffer* buffer_;
    // Starts at 1 because the first page exists without a newPage call; two calls make three
    // pages.
    int pages_ = 1;
};

std::unique_ptr<RecordedPdf> MakeDevice(std::vector<RecordingUiServices::PrintRecord>* log,
                                        RecordingUiServices::PrintRecord record)
{
    log->push_back(std::move(record));
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    auto device = std::make_unique<RecordedPdf>(log, log->size() - 1, buffer);
    // record has been moved from, so the settings are read from the log entry.
    device->setPageLayout(PageLayoutOf(log->back().settings));
    return device;
}

}  // namespace

std::unique_ptr<QPagedPaintDevice> RecordingUiServices::ShowPrintDialog(const PrinterSettings& settings,
                                                                        const CPrintInfo& info, const std::string& title)
{
    // A direct job shows no dialog, so it leaves the counter and the queued answers for later
    // dialogs.
    if (!info.m_bDirect) {
        ++printDialogs;
        bool print = true;
        if (!printAnswers_.empty()) {
            print = printAnswers_.front();
            printAnswers_.pop_front();
        }
        // A cancelled dialog has been counted in printDialogs but adds nothing to prints.
        if (!print)
            return nullptr;
    }
    PrintRecord rec;
    rec.title = title;
    rec.direct = info.m_bDirect;
    rec.settings = settings;
    return MakeDevice(&prints, std::move(rec));
}

bool RecordingUiServices::ShowPrintSetup(PrinterSettings* settings, PageMargins* margins)
{
    // Logged before the answer is looked at, so cancelled dialogs appear as well.
    setupMarginsShown.push_back(margins ? std::optional<PageMargins>(*margins) : std::nullopt);
    if (setupAnswers_.empty())
        return false;
    const SetupAnswer answer = setupAnswers_.front();
    setupAnswers_.pop_front();
    if (!answer.settings)
        return false;
    *settings = *answer.settings;
    // Margins change when the caller passed them and the answer holds some; otherwise the caller
    // keeps its own values.
    if (margins && answer.margins)
        *margins = *answer.margins;
    return true;
}

void RecordingUiServices::ShowPrintPreview(const PrinterSettings& settings, const std::string& title,
                                           const std::function<void(QPagedPaintDevice*)>& render)
{
    PrintRecord rec;
    rec.title = title;
    rec.preview = true;
    rec.settings = settings;
    std::unique_ptr<RecordedPdf> device = MakeDevice(&prints, std::move(rec));
    // The device dies on return, which completes the record, so render must not keep the pointer.
    render(device.get());
}
