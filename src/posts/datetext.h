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

}  // namespace corvada
