// The report of a start-up benchmark's program: once the watched widget has
// painted and the paint reached the display, one line on standard output,
// "painted <CPU microseconds so far>", and the program quits.
#pragma once
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

class FirstPaintReport : public QObject {
public:
    // watched(widget) tells whether a paint of widget is the one to wait for.
    explicit FirstPaintReport(std::function<bool(QWidget*)> watched) : watched_(std::move(watched))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && object->isWidgetType() &&
            watched_(static_cast<QWidget*>(object))) {
            done_ = true;
            // Runs once this paint and its flush to the display are over.
            QTimer::singleShot(0, [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                                      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
                std::printf("painted %lld\n", cpu);
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> watched_;
    bool done_ = false;
};
