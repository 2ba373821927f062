/*
 * Logs UI requests in public vectors and replies from the front of the matching queue, so answers
 * are used in the order the test gave them. Progress windows take no answers; they go on updating
 * their log entry until they are destroyed.
 */
#include "platform/ui/recordinguiservices.h"

namespace {

// Looks its record up by index on each call, because creating another window may reallocate the
// vector. The log must outlive the window.
class RecordedProgress : public ProgressWindow {
public:
    RecordedProgress(std::vector<RecordingUiServices::ProgressRecord>* log, size_t index) : log_(log), index_(index) {}
    // The record stays in the log with its last values; just the open flag changes.
    ~RecordedProgress() override { Rec().open = false; }
    void SetRange(int lower, int upper) override
    {
        Rec().lower = lower;
        Rec().upper = upper;
    }
    void SetPos(int pos) override
    {
        Rec().pos = pos;
        ++Rec().steps;
    }
    void SetText(std::string_view text) override { Rec().text = std::string(text); }

private:
    RecordingUiServices::ProgressRecord& Rec() { return (*log_)[index_]; }
    std::vector<RecordingUiServices::ProgressRecord>* log_;
    size_t index_;
};

}  // namespace

int RecordingUiServices::ShowMessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    // The default stands when no answer is queued. A queued answer is returned as given, without
    // checking that type offers such a button.
    int result = MessageBoxDefaultResult(type);
    if (!messageAnswers_.empty()) {
        result = messageAnswers_.front();
        messageAnswers_.pop_front();
    }
    messages.push_back({text, caption, type, result});
    return result;
}

std::optional<std::string> RecordingUiServices::ShowFileDialog(const FileDialogRequest& request)
{
    fileDialogs.push_back(request);
    if (fileAnswers_.empty())
        return std::nullopt;
    // Moved out before pop_front destroys the element. A queued nullopt also cancels, but unlike
    // an empty queue it uses up an answer.
    std::optional<std::string> answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return answer;
}

std::optional<uint32_t> RecordingUiServices::ShowColorDialog(uint32_t initial)
{
    colorDialogs.push_back(initial);
    if (colorAnswers_.empty())
        return std::nullopt;
    const std::optional<uint32_t> answer = colorAnswers_.front();
    colorAnswers_.pop_front();
    return answer;
}

void RecordingUiServices::SetWaitCursor(bool on)
{
    waitCursorOn = on;
    // Counts each call with true, even when the cursor is already on: two in a row add 2.
    if (on)
        ++waitCursorShows;
}

std::unique_ptr<ProgressWindow> RecordingUiServices::CreateProgress(const std::string& caption)
{
    ProgressRecord rec;
    rec.caption = caption;
    progress.push_back(rec);
    return std::make_unique<RecordedProgress>(&progress, progress.size() - 1);
}

bool RecordingUiServices::LaunchDesktop(const DesktopOpenRequest& request)
{
    desktopOpens.push_back(request);
    // Unlike the file and colour dialogs, an empty queue means success here; a test queues false
    // to make an open fail.
    if (desktopAnswers_.empty())
        return true;
    const bool opened = desktopAnswers_.front();
    desktopAnswers_.pop_front();
    return opened;
}
