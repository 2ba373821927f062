/*
 * Keeps the live units' tracks on disk, one log per day plus, for edition 1, a text log. Init
 * reads today's log, or else the template, into the live list; for edition 1 OnTimer saves when
 * the hour changes and starts a new day's tracks; Shutdown saves once more and writes the template
 * for a start without a log of the day. logDay_ names the files, and OnTimer moves it on only
 * after the old day has been saved. Writes that fail stop nothing: their paths gather in failed_
 * until TakeFailedWrites hands them over.
 */
#include "shell/movingobjectlogs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "mapdoc/markerlog.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/persist/archive.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

namespace fs = std::filesystem;

namespace {

constexpr char kTemplateFile[] = "template.mbd";

// Local hours since the epoch; -1 for a time the calendar cannot show.
long HourKey(Time32 t)
{
    std::tm tm{};
    if (!LocalTime32(t, &tm))
        return -1;
    // A key for comparing, not a count of hours passed, since each month takes 31 days. For 5
    // March 2024, 07h: 124 * 12 + 2 = 1490, * 31 + 5 = 46195, * 24 + 7 = 1108687.
    return ((static_cast<long>(tm.tm_year) * 12 + tm.tm_mon) * 31 + tm.tm_mday) * 24 + tm.tm_hour;
}

bool SameDay(Time32 a, Time32 b)
{
    std::tm ta{};
    std::tm tb{};
    if (!LocalTime32(a, &ta) || !LocalTime32(b, &tb))
        return LocalTime32(a, &ta) == LocalTime32(b, &tb);
    return ta.tm_year == tb.tm_year && ta.tm_mon == tb.tm_mon && ta.tm_mday == tb.tm_mday;
}

}  // namespace

std::string DayLogTitle(Time32 t)
{
    std::tm tm{};
    if (!LocalTime32(t, &tm))
        tm = std::tm{};
    char name[64];
    std::snprintf(name, sizeof name, "log%04d_%02d_%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return name;
}

// Turns log2024_03_05 into a Japanese date label: the year is read at 3, the month at 8 and the
// day at 11, and leading zeros of month and day go. Titles of another length or start are returned
// as they are.
std::string LogEntryText(const std::string& title)
{
    if (title.size() != 13 || title.compare(0, 3, "log") != 0)
        return title;
    const int year = CAtoi(title.substr(3, 4));
    const int month = CAtoi(title.substr(8, 2));
    const int day = CAtoi(title.substr(11, 2));
    char text[64];
    std::snprintf(text, sizeof text, "%04d%s%d%s%d%s", year, CP932("年").c_str(), month, CP932("月").c_str(), day,
                  CP932("日のログ").c_str());
    return text;
}

std::string CMovingObjectLogs::LogFolder() const { return ResolvePathNoCase(JoinPath(folder_, "MobileLog")); }

std::string CMovingObjectLogs::TextLogFolder() const { return ResolvePathNoCase(JoinPath(folder_, "TextLog")); }

void CMovingObjectLogs::Init(Time32 now)
{
    logDay_ = now;
    lastHour_ = HourKey(now);
    std::error_code ec;
    fs::create_directories(LogFolder(), ec);
    if (edition_ == 1)
        fs::create_directories(TextLogFolder(), ec);
    CMarkerArray& live = lists_.live;
    const std::string today = JoinPath(LogFolder(), DayLogTitle(logDay_) + ".mbd");
    const std::string found = ResolvePathNoCase(today);
    if (!LoadMovingObjectLog(found, &live).opened)
        LoadMovingObjectLog(ResolvePathNoCase(JoinPath(LogFolder(), kTemplateFile)), &live);
    // After Init the live list holds at least one object, even with no log and no template on
    // disk.
    if (live.empty()) {
        auto object = std::make_unique<CMarker>();
        object->m_name = CP932("ﾃﾞﾌｫﾙﾄ移動体");
        live.push_back(std::move(object));
    }
}

std::vector<LogComboEntry> CMovingObjectLogs::ListLogs() const
{
    std::vector<LogComboEntry> entries;
    const std::string today = DayLogTitle(logDay_) + ".mbd";
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(LogFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 4 || !MbcsEqualNoCase(name.substr(name.size() - 4), ".mbd"))
            continue;
        names.push_back(name);
    }
    // The dates in the names are zero-padded, so sorting by bytes puts the day logs in date order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string title = name.substr(0, name.size() - 4);
        // Today's log belongs to the live list and the template holds no tracks, so neither is
        // offered.
        if (name == today || MbcsEqualNoCase(title, "template"))
            continue;
        entries.push_back({LogEntryText(Utf8ToCp932(title)), name});
    }
    return entries;
}

void CMovingObjectLogs::LoadLogList(const std::string& file)
{
    // The old log goes first, so an empty or refused name leaves an empty list rather than the
    // previous log. The name must be bare, as ListLogs gives it.
    lists_.log.clear();
    if (file.empty() || file.find('/') != std::string::npos)
        return;
    LoadMovingObjectLog(JoinPath(LogFolder(), file), &lists_.log);
}

bool CMovingObjectLogs::SomeLiveTrack() const
{
    return std::any_of(lists_.live.begin(), lists_.live.end(),
                       [](const std::unique_ptr<CMarker>& m) { return m->GetDotCount() > 0; });
}

void CMovingObjectLogs::Store(const std::string& path, const CMarkerArray& list)
{
    if (!StoreMovingObjectLog(path, list))
        failed_.push_back(path);
}

void CMovingObjectLogs::StoreText(const std::string& path)
{
    if (!StoreTrackTextLog(path, lists_.live))
        failed_.push_back(path);
}

void CMovingObjectLogs::WriteTextLog()
{
    if (edition_ != 1)
        return;
    StoreText(JoinPath(TextLogFolder(), DayLogTitle(logDay_) + ".csv"));
}

void CMovingObjectLogs::RestartTracks()
{
    for (const auto& object : lists_.live) {
        object->RemoveAllDots();
        object->AddCurrentAsDot();
    }
}

// Returns true only when the day changed and the tracks were restarted; an hourly save alone gives
// false.
bool CMovingObjectLogs::OnTimer(Time32 now, const std::function<void(const std::string&)>& status)
{
    if (edition_ != 1)
        return false;
    const long hour = HourKey(now);
    if (hour == lastHour_)
        return false;
    lastHour_ = hour;
    // Taken before logDay_ moves: the first call after midnight on 6 March still saves under
    // log2024_03_05, then writes log2024_03_06.csv with the restarted tracks.
    const std::string name = DayLogTitle(logDay_);
    const bool points = SomeLiveTrack();
    if (status)
        status(CP932("自動保存実行中"));
    if (points) {
        Store(JoinPath(LogFolder(), name + ".mbd"), lists_.live);
        StoreText(JoinPath(TextLogFolder(), name + ".csv"));
    }
    if (status)
        status(CP932("自動保存終了"));
    if (SameDay(now, logDay_))
        return false;
    logDay_ = now;
    RestartTracks();
    WriteTextLog();
    return true;
}

// The order matters: the day's logs are stored while the tracks still exist, then each unit is
// stripped to what the template should carry, and the lists are emptied last. A second call would
// store a template without units.
void CMovingObjectLogs::Shutdown()
{
    WriteTextLog();
    if (SomeLiveTrack())
        Store(JoinPath(LogFolder(), DayLogTitle(logDay_) + ".mbd"), lists_.live);
    for (const auto& object : lists_.live) {
        object->RemoveAllDots();
        object->m_x = object->m_y = 0;
        object->m_fixTime = 0;
        object->m_tag = 0;
        object->m_flags = 0;
    }
    Store(JoinPath(LogFolder(), kTemplateFile), lists_.live);
    lists_.live.clear();
    lists_.log.clear();
}

// Reads a text log line by line and gathers the lines into one unit per name. Points are added in
// the order of the file, and the unit's other values come from its last line. Returns the file's
// stem as the log title, or an empty string when nothing was read.
std::string CMovingObjectLogs::ImportTrackFile(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return {};
    CMarkerArray objects;
    // An archive exception only ends the reading; the units gathered up to there are kept.
    try {
        CArchive ar(CArchive::load, std::move(bytes));
        CMarker scratch;
        while (scratch.ReadTextLogLine(ar) == 0) {
            CMarker* target = nullptr;
            for (const auto& object : objects)
                if (object->m_name == scratch.m_name) {
                    target = object.get();
                    break;
                }
            if (!target) {
                objects.push_back(std::make_unique<CMarker>());
                target = objects.back().get();
            }
            target->m_name = scratch.m_name;
            target->m_phone = scratch.m_phone;
            target->m_fixTime = scratch.m_fixTime;
            target->m_flags = scratch.m_flags;
            target->m_tag = scratch.m_tag;
            target->m_recvTime = scratch.m_recvTime;
            target->m_x = scratch.m_x;
            target->m_y = scratch.m_y;
            target->AddCurrentAsDot();
        }
    } catch (const CArchiveException&) {
    }
    if (objects.empty())
        return {};
    const std::string title = fs::path(path).stem().string();
    Store(JoinPath(LogFolder(), title + ".mbd"), objects);
    return title;
}

std::vector<std::string> CMovingObjectLogs::TakeFailedWrites()
{
    std::vector<std::string> failed;
    failed.swap(failed_);
    return failed;
}
