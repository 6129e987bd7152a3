// Token expansion with the date and a sequence number, and date formatting.
#include "CommonNonMfcLib/Util.h"

#include <cstdio>

#include "Platform/Time/LocalTime.h"

namespace Orlevant::Util {
namespace {

// Expands delimited tokens in a text, with a table filled from the local time and a sequence
// number, and formats dates as text. The date path takes the current time when the year is 0,
// checks the fields, works out the weekday itself and hands the result to strftime. Padding to two
// digits widens short numbers but does not cut longer ones.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// By this rule 2000 and 2024 are leap years, 1900 and 2023 are not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsValidDateTime(const SystemTime& time) {
    static constexpr int DaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be in range before it indexes DaysInMonth below.
    if (time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1) {
        return false;
    }
    const int days = DaysInMonth[time.month - 1] + (time.month == 2 && IsLeapYear(time.year) ? 1 : 0);
    return time.day <= days && time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
           time.second >= 0 && time.second < 60;
}

// The day of the week by Zeller's congruence (0 = Sunday): the caller's day-of-week
// field is not trusted, and mktime would shift a time that a zone change skips.
int DayOfWeek(int year, int month, int day) {
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the year's end.
    if (month < 3) {
        month += 12;
        --year;
    }
    // h is 0 for Saturday, so adding 6 makes Sunday 0. For 2024-02-29, taken as month 14 of 2023,
    // (29 + 39 + 2023 + 505 - 20 + 5) % 7 is 5, and (5 + 6) % 7 is 4, a Thursday.
    const int h = (day + 13 * (month + 1) / 5 + year + year / 4 - year / 100 + year / 400) % 7;
    return (h + 6) % 7;
}

}  // namespace

std::string TokenTable::Expand(const std::string& text) {
    // A token is a non-empty name between two delimiters; the leftmost one wins and
    // its closing delimiter is not reused as the next one's opening.
    std::string result;
    size_t from = 0;
    for (size_t open = text.find(delimiter_); open != std::string::npos;) {
        const size_t close = text.find(delimiter_, open + 1);
        if (close == std::string::npos) {
            break;
        }
        // Two adjacent delimiters enclose no name, so the second may open a token: with YY set to
        // 24, "$$YY$" becomes "$24". from stays where it is, which keeps the first delimiter in
        // the output.
        if (close == open + 1) {
            open = close;
            continue;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        // Names add up over several calls, as the set is not cleared here.
        namesMet_.insert(name);
        result.append(text, from, open - from);
        const auto value = values_.find(name);
        result += value != values_.end() ? value->second : text.substr(open, close - open + 1);
        // The search resumes in the source text, so a token inside an inserted value is not
        // expanded.
        from = close + 1;
        open = text.find(delimiter_, from);
    }
    result.append(text, from, std::string::npos);
    return result;
}

CString ExpandDateSequenceTokens(const CString& text, int sequence) {
    // Read once, so that all the tokens come from the same moment.
    const std::tm now = Platform::Time::LocalTimeNow();
    const int year = now.tm_year + 1900;
    TokenTable table;
    table.Set("SEQUENCE", std::to_string(sequence));
    table.Set("YYYY", std::to_string(year));
    table.Set("YY", TwoDigits(year % 1000));
    table.Set("MM", TwoDigits(now.tm_mon + 1));
    table.Set("DD", TwoDigits(now.tm_mday));
    table.Set("HH", TwoDigits(now.tm_hour));
    table.Set("MI", TwoDigits(now.tm_min));
    table.Set("SS", TwoDigits(now.tm_sec));
    return table.Expand(text.str());
}

CString FormatDateTime(SystemTime time, int style) {
    if (time.year == 0) {
        const std::tm now = Platform::Time::LocalTimeNow();
        // The order follows SystemTime, where the weekday stands before the day of the month.
        time = {now.tm_year + 1900, now.tm_mon + 1, now.tm_wday, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, 0};
    }
    if (!IsValidDateTime(time)) {
        return "Invalid DateTime";
    }
    std::tm broken{};
    broken.tm_year = time.year - 1900;
    broken.tm_mon = time.month - 1;
    broken.tm_mday = time.day;
    broken.tm_hour = time.hour;
    broken.tm_min = time.minute;
    broken.tm_sec = time.second;
    // strftime prints %A from tm_wday as given and does not work it out from the date.
    broken.tm_wday = DayOfWeek(time.year, time.month, time.day);
    broken.tm_isdst = -1;
    const char* format = style == 1 ? "%x at %X" : "%A %B %d, %Y  %H:%M:%S";
    char text[256];
    // strftime returns 0 when the text with its closing NUL does not fit the buffer.
    if (std::strftime(text, sizeof text, format, &broken) == 0) {
        return "Invalid DateTime";
    }
    return text;
}

}  // namespace Orlevant::Util
