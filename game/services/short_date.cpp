/*
 * Converts dates between month/day/year text, calendar fields and a running day number in which
 * 1/1/1970 is 0. Differences are taken on day numbers, so month lengths and leap years need no
 * handling there. Parse lets only real calendar dates through.
 */
#include "game/services/short_date.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace cafe {

// While set, it answers Today in place of the system clock.
std::function<ShortDate()> ShortDate::clock;

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; Parse checks the month before calling.
int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A run of 1..max digits at `pos`; empty when there is none or it is too long.
std::optional<int> Digits(const std::string& text, std::size_t& pos, std::size_t max) {
    const std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < max) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == start) return std::nullopt;
    // With max 2, "123" stops after 12 and is refused here because a digit is left over.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return std::nullopt;
    return value;
}

}  // namespace

std::string ShortDate::Text() const {
    return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
}

std::optional<ShortDate> ShortDate::Parse(const std::string& text) {
    std::size_t pos = 0;
    const auto month = Digits(text, pos, 2);
    if (!month || pos >= text.size() || text[pos++] != '/') return std::nullopt;
    const auto day = Digits(text, pos, 2);
    if (!day || pos >= text.size() || text[pos++] != '/') return std::nullopt;
    const auto year = Digits(text, pos, 4);
    // Trailing text is refused, and so are short years such as "24".
    if (!year || pos != text.size() || *year < 1000) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month))
        return std::nullopt;
    return ShortDate{*year, *month, *day};
}

// Days from the civil date, after the well-known era-based conversion.
long long ShortDate::DayNumber() const {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end.
    const int y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first: -1 gives era -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // The day within the March-based year: 1 March gives 0 and 1 April gives 155 / 5 = 31.
    const long long doy = (153LL * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 3/1/2000 era is 5 and doe 0, which gives 730485 -
    // 719468 = 11017.
    return era * 146097 + doe - 719468;
}

ShortDate ShortDate::FromDayNumber(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146096, this is 145999
    // / 365 = 399, so the year stays within 0 to 399.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 becomes 3, and 10 becomes January.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return ShortDate{y, m, d};
}

// Negative when `to` is the earlier date; 2/28/2024 to 3/1/2024 is 2.
long long ShortDate::DaysBetween(const ShortDate& from, const ShortDate& to) {
    return to.DayNumber() - from.DayNumber();
}

ShortDate ShortDate::Today() {
    if (clock) return clock();
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0.
    return ShortDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace cafe
