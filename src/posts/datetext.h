#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace corvada {

// The locale's long time format with its time-zone part taken out ("h:mm:ss AP t" gives
// "h:mm:ss AP"); quoted literal text is kept.
QString timeFormatWithoutZone(const QLocale& locale);

// Short date, one blank, long time without zone; the time is left out at exactly 00:00:00.
QString dateTimeText(const QDate& date, const QTime& time, const QLocale& locale);

// The "now=" value of index and registration requests: the local clock in that form (UTF-8).
std::string nowText(const QDateTime& localNow = QDateTime::currentDateTime(),
                    const QLocale& locale = QLocale::system());

// Date text of a post: timestamp + offset seconds after 1970-01-01 00:00, no zone conversion.
// Nothing when the timestamp is not a decimal integer or the moment lies outside the calendar.
std::optional<QString> postDateText(const std::string& timestamp, int32_t timeOffset,
                                    const QLocale& locale = QLocale::system());

// The moment of a post as postDateText reads it (a wall-clock time, no zone), or nothing where
// postDateText gives no text.
std::optional<QDateTime> postWallClock(const std::string& timestamp, int32_t timeOffset);

// The posts list's date: how long ago for a post of the last hour or of today ("just now",
// "5 minutes ago", "3 hours ago"), "yesterday", "%n days ago" within a week, else the short
// date. A moment after now (a clock set wrong) is never "ago": it gets the short date and time.
QString postAgeText(const QDateTime& post, const QDateTime& now, const QLocale& locale = QLocale::system());

}  // namespace corvada
