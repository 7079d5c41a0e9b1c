#pragma once
// ShortDate: the calendar day as the device writes it in its short date format, which is how
// the registration day "reg_day" is saved: month/day/year, "3/7/2025" (no leading zeros). The
// day counts of the analytics are whole days between two such dates.
#include <functional>
#include <optional>
#include <string>

namespace cafe {

struct ShortDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31

    // "M/d/yyyy".
    std::string Text() const;
    // The date a text stands for; empty when it is not a real date in this format.
    static std::optional<ShortDate> Parse(const std::string& text);
    // Days since 1970-01-01 (negative before).
    long long DayNumber() const;
    static ShortDate FromDayNumber(long long days);
    // Whole days from `from` to `to` (negative when `to` is earlier).
    static long long DaysBetween(const ShortDate& from, const ShortDate& to);

    // Today on the device's clock, in local time; tests replace the clock.
    static ShortDate Today();
    static std::function<ShortDate()> clock;  // empty: the device's clock
};

}  // namespace cafe
