#pragma once
#include <functional>
#include <string>
#include <vector>

#include "mapdoc/movingobjects.h"
#include "platform/base/time32.h"

// The day logs of the moving objects in "MobileLog" (".mbd", the live list
// with tracks), "template.mbd" (the live list without positions), imported
// track files, and in edition 1 the track text logs in "TextLog" (".csv")
// with the hourly saving and the new-day restart.

// "log%04d_%02d_%02d" of the local day of t.
std::string DayLogTitle(Time32 t);
// The log combo's text of a log title: "%04d年%d月%d日のログ" for a title
// "logYYYY_MM_DD" (13 characters from "log"), else the title. CP932.
std::string LogEntryText(const std::string& title);

struct LogComboEntry {
    std::string text;  // CP932
    std::string file;  // the file name with extension, in "MobileLog"
};

class CMovingObjectLogs {
public:
    CMovingObjectLogs(CMovingObjectLists& lists, std::string programFolder, int edition)
        : lists_(lists), folder_(std::move(programFolder)), edition_(edition)
    {
    }

    // Start-up: the folders, the day (now), today's log or the template into
    // the live list, else the default moving object alone.
    void Init(Time32 now);
    // The stored logs the combo lists after "最新ログ" (today's and the template left out).
    std::vector<LogComboEntry> ListLogs() const;
    // The log list from a file of "MobileLog" (empty when it cannot be read).
    void LoadLogList(const std::string& file);

    // The frame's minute timer: in edition 1, once each time the hour has
    // changed since the last run (a busy minute may skip minute 0), the day
    // log and text log are saved; when the day has changed the tracks
    // restart. status shows the pane texts. True when the tracks restarted.
    bool OnTimer(Time32 now, const std::function<void(const std::string&)>& status);
    // The text log of the log day (edition 1 only).
    void WriteTextLog();
    // Shutdown: text log, day log (when some object has points), the
    // template; both lists emptied.
    void Shutdown();

    // A track text file read into objects by name and stored as
    // "MobileLog/<title>.mbd"; the title, or "" when the file could not be
    // read or held no line.
    std::string ImportTrackFile(const std::string& path);
    // Empties every live track and restarts it with the current position.
    void RestartTracks();

    // Files that could not be written since the last call.
    std::vector<std::string> TakeFailedWrites();

    Time32 LogDay() const { return logDay_; }
    std::string LogFolder() const;
    std::string TextLogFolder() const;

private:
    bool SomeLiveTrack() const;
    void Store(const std::string& path, const CMarkerArray& list);
    void StoreText(const std::string& path);

    CMovingObjectLists& lists_;
    std::string folder_;
    int edition_;
    Time32 logDay_ = 0;
    long lastHour_ = -1;  // local hours since the epoch of the last hourly run
    std::vector<std::string> failed_;
};
