/*
 * Checks the helpers that turn a post's timestamp text into locale-shaped text: a time format with
 * the zone token taken out, a short date plus long time that drops the time at midnight, a
 * relative "ago" text for recent posts and the wall-clock moment behind it. Each test walks a
 * table of cases and tags any failure with the input that caused it, so one bad row names itself.
 */
#include <gtest/gtest.h>

#include "posts/datetext.h"

namespace corvada {
namespace {

// Each expected string is the locale's time pattern with the zone token gone. Where the token
// comes first, the result must still start at the hour, and quoted literal text must pass through
// untouched.
TEST(TimeFormat, ZoneTokenIsLeftOut) {
    struct Case {
        const char* locale;
        const char* format;
    } cases[] = {
        {"en_US", "h:mm:ss AP"},
        {"de_DE", "HH:mm:ss"},
        {"zh_CN", "HH:mm:ss"},                  // zone token leads
        {"fr_CA", "HH 'h' mm 'min' ss 's'"},    // quoted text kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeFormatWithoutZone(QLocale(c.locale)).toStdString(), c.format) << c.locale;
}

TEST(PostDate, ShortDateAndLongTimeWithoutZone) {
    QLocale us("en_US"), de("de_DE");
    struct Case {
        const char* timestamp;
        int32_t offset;
        // Held by reference, which works because us and de are declared before the table and
        // outlive the loop.
        const QLocale& locale;
        const char* text;
    } cases[] = {
        {"0", 0, us, "1/1/70"},                         // midnight: no time part
        {"3600", -3600, us, "1/1/70"},
        {"1612235045", 0, us, "2/2/21 3:04:05 AM"},
        {"1612235045", 0, de, "02.02.21 03:04:05"},
        {"1", 0, us, "1/1/70 12:00:01 AM"},              // one second past midnight shows the time
        {"-1", 0, us, "12/31/69 11:59:59 PM"},
        {"+60", 0, de, "01.01.70 00:01:00"},
    };
    for (const auto& c : cases) {
        // The offset in seconds is added to the timestamp before formatting: "3600" with -3600
        // lands exactly on midnight and so prints the date alone, while "+60" shows that a leading
        // plus sign is accepted.
        auto text = postDateText(c.timestamp, c.offset, c.locale);
        ASSERT_TRUE(text.has_value()) << c.timestamp;
        EXPECT_EQ(text->toStdString(), c.text) << c.timestamp;
    }
}

// None of these may give a date: trailing junk, a leading space, a fraction or a lone sign fail
// parsing, and an in-range timestamp plus a one-second offset must not wrap past the 64-bit limit.
TEST(PostDate, OddTimestampsGiveNoDate) {
    struct Case {
        const char* timestamp;
        int32_t offset;
    } cases[] = {
        {"", 0}, {"abc", 0}, {"12x", 0}, {" 12", 0}, {"1.5", 0}, {"-", 0},
        {"99999999999999999999", 0},                               // beyond 64 bits
        {"9223372036854775807", 1}, {"-9223372036854775808", -1},  // offset overflows
        {"99999999999999999", 0},                                  // beyond the calendar
    };
    for (const auto& c : cases)
        EXPECT_FALSE(postDateText(c.timestamp, c.offset, QLocale("en_US")).has_value())
            << c.timestamp;
}

// Traced from the rows: under 60 seconds is "just now", minutes round down (5:59 gives 5), hours
// apply while the post is on today's date, then whole calendar days count, so 23:59 of the day
// before is "yesterday" at 9:30. Seven days back, or any moment later than now, falls back to the
// date text.
TEST(PostAge, RecentPostsSayHowLongAgoOlderOnesTheirDate) {
    const QLocale us("en_US");
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 30, 0));
    struct Case {
        QDateTime post;
        const char* text;
    } cases[] = {
        {now, "just now"},
        {now.addSecs(-59), "just now"},
        {now.addSecs(-60), "1 minute ago"},
        {now.addSecs(-5 * 60 - 59), "5 minutes ago"},
        {now.addSecs(-3599), "59 minutes ago"},
        {now.addSecs(-3600), "1 hour ago"},
        {QDateTime(QDate(2026, 3, 10), QTime(0, 0, 0)), "9 hours ago"},       // still today
        {QDateTime(QDate(2026, 3, 9), QTime(23, 59, 0)), "yesterday"},        // 31 minutes, but a day
        {QDateTime(QDate(2026, 3, 9), QTime(0, 0, 1)), "yesterday"},
        {QDateTime(QDate(2026, 3, 8), QTime(23, 0, 0)), "2 days ago"},
        {QDateTime(QDate(2026, 3, 4), QTime(1, 0, 0)), "6 days ago"},
        {QDateTime(QDate(2026, 3, 3), QTime(12, 0, 0)), "3/3/26"},            // a week: the date
        {QDateTime(QDate(2025, 12, 31), QTime(12, 0, 0)), "12/31/25"},
        {now.addSecs(30), "3/10/26 9:30:30 AM"},                              // ahead of the clock
        {QDateTime(QDate(2026, 3, 11), QTime(8, 0, 0)), "3/11/26 8:00:00 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postAgeText(c.post, now, us).toStdString(), c.text) << c.post.toString().toStdString();
}

TEST(PostAge, TheMomentIsTheOneTheDateTextShows) {
    // Offset 3600 moves the 03:04:05 UTC moment that the earlier date case prints to 04:04:05, the
    // same wall-clock instant postDateText shows.
    const auto moment = postWallClock("1612235045", 3600);
    ASSERT_TRUE(moment.has_value());
    EXPECT_EQ(*moment, QDateTime(QDate(2021, 2, 2), QTime(4, 4, 5)));
    EXPECT_FALSE(postWallClock("12x", 0).has_value());
}

// Only the whole-second time decides midnight: 500 ms past midnight still prints the date alone,
// while one whole second past it, above, brings the time back.
TEST(NowText, UsesTheSameFormWithoutTimeAtMidnight) {
    QLocale us("en_US");
    EXPECT_EQ(nowText(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6)), us), "3/9/24 2:05:06 PM");
    EXPECT_EQ(nowText(QDateTime(QDate(2024, 3, 9), QTime(0, 0, 0)), us), "3/9/24");
    EXPECT_EQ(nowText(QDateTime(QDate(2024, 3, 9), QTime(0, 0, 0, 500)), us), "3/9/24");
}

}  // namespace
}  // namespace corvada
