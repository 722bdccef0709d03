#include <gtest/gtest.h>

#include "posts/datetext.h"

namespace corvada {
namespace {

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
        auto text = postDateText(c.timestamp, c.offset, c.locale);
        ASSERT_TRUE(text.has_value()) << c.timestamp;
        EXPECT_EQ(text->toStdString(), c.text) << c.timestamp;
    }
}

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

TEST(NowText, UsesTheSameFormWithoutTimeAtMidnight) {
    QLocale us("en_US");
    EXPECT_EQ(nowText(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6)), us), "3/9/24 2:05:06 PM");
    EXPECT_EQ(nowText(QDateTime(QDate(2024, 3, 9), QTime(0, 0, 0)), us), "3/9/24");
    EXPECT_EQ(nowText(QDateTime(QDate(2024, 3, 9), QTime(0, 0, 0, 500)), us), "3/9/24");
}

}  // namespace
}  // namespace corvada
