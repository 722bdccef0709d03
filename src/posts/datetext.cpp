/*
 * Turns post timestamps and the current time into locale-formatted texts. postWallClock parses a
 * seconds count, adds the post's offset and builds a zone-less wall-clock QDateTime; postDateText
 * and nowText format such times through dateTimeText. postAgeText compares two wall-clock times
 * and picks a relative phrase, falling back to a plain date.
 */
#include "posts/datetext.h"

#include <QCoreApplication>

#include <charconv>

#include "platform/translation.h"

namespace corvada {

// Quoted parts are copied as they stand; an unquoted run of t letters and the blanks before it are
// dropped, so "h:mm:ss AP t" becomes "h:mm:ss AP".
QString timeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        // Drop the zone token and the separator blanks that led to it.
        while (i + 1 < format.size() && format[i + 1] == u't') ++i;
        while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
    }
    // Clears brackets left empty by a dropped zone: "HH:mm:ss (t)" gives "HH:mm:ss ()", then
    // "HH:mm:ss".
    out.replace(QStringLiteral("()"), QString());
    return out.trimmed();
}

QString dateTimeText(const QDate& date, const QTime& time, const QLocale& locale) {
    QString text = locale.toString(date, QLocale::ShortFormat);
    // A time of exactly 00:00:00 counts as no time, and the date stands alone.
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += u' ' + locale.toString(time, timeFormatWithoutZone(locale));
    return text;
}

std::string nowText(const QDateTime& localNow, const QLocale& locale) {
    return dateTimeText(localNow.date(), localNow.time(), locale).toStdString();
}

std::optional<QDateTime> postWallClock(const std::string& timestamp, int32_t timeOffset) {
    int64_t seconds = 0;
    const char* begin = timestamp.data();
    const char* end = begin + timestamp.size();
    // A single leading '+' is accepted here; an empty text or a lone "+" fails the begin == end
    // check below.
    if (begin != end && *begin == '+') ++begin;
    auto [stop, ec] = std::from_chars(begin, end, seconds);
    if (begin == end || ec != std::errc() || stop != end) return std::nullopt;
    if (__builtin_add_overflow(seconds, int64_t{timeOffset}, &seconds)) return std::nullopt;

    constexpr int64_t kDay = 86400;
    // Floor division for times before 1970: -1 second gives days -1 and rest 86399, that is
    // 23:59:59 the day before.
    int64_t days = seconds / kDay, rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // Far beyond any real post; keeps every year well inside what the calendar code handles.
    constexpr int64_t kMaxDays = 366LL * 1000 * 1000;
    if (days < -kMaxDays || days > kMaxDays) return std::nullopt;
    constexpr int64_t kJulianDayOf1970 = 2440588;
    QDate date = QDate::fromJulianDay(days + kJulianDayOf1970);
    if (!date.isValid()) return std::nullopt;
    QTime time(int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    return QDateTime(date, time);
}

std::optional<QString> postDateText(const std::string& timestamp, int32_t timeOffset,
                                    const QLocale& locale) {
    const std::optional<QDateTime> moment = postWallClock(timestamp, timeOffset);
    if (!moment) return std::nullopt;
    return dateTimeText(moment->date(), moment->time(), locale);
}

QString postAgeText(const QDateTime& post, const QDateTime& now, const QLocale& locale) {
    // Both are wall-clock times read as UTC, so no zone change or summer time shifts the gap.
    const QDateTime p(post.date(), post.time(), Qt::UTC), n(now.date(), now.time(), Qt::UTC);
    const qint64 seconds = p.secsTo(n);
    // A post later than now shows its date and time rather than an age.
    if (seconds < 0) return dateTimeText(post.date(), post.time(), locale);
    if (seconds < 60) return QCoreApplication::translate("DateText", "just now");
    // Each count written out whole, so that the translation tools find it.
    const int minutes = int(seconds / 60), hours = int(seconds / 3600);
    const int days = int(post.date().daysTo(now.date()));
    std::string text;
    // days counts date changes, not 24-hour spans: 23:50 seen at 00:10 is 20 minutes ago, while
    // 22:00 seen at 01:00 is yesterday.
    if (minutes < 60)
        text = translated("DateText", "%n minute(s) ago", nullptr, minutes);
    else if (days == 0)
        text = translated("DateText", "%n hour(s) ago", nullptr, hours);
    else if (days == 1)
        return QCoreApplication::translate("DateText", "yesterday");
    else if (days < 7)
        text = translated("DateText", "%n day(s) ago", nullptr, days);
    else
        return locale.toString(post.date(), QLocale::ShortFormat);
    return QString::fromStdString(text);
}

}  // namespace corvada
