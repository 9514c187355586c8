/*
 * Converts between the host clock, hundredths of a second since midnight and hh:mm:ss.cc text;
 * parsing reverses formatting for any count within one day.
 */
#include "platform/kits/TimeOfDay.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

uint32_t localTimeOfDay() {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const std::time_t secs = system_clock::to_time_t(time_point_cast<seconds>(now));
    const std::tm local = localTime(secs);
    // A leap second (tm_sec 60) is kept within the day.
    const uint32_t seconds = uint32_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    // The clock was cut to milliseconds, so % 1000 / 10 leaves the hundredths: 1,234 ms gives 23.
    const uint32_t t = seconds * 100 + uint32_t(now.time_since_epoch().count() % 1000 / 10);
    // Second 60 at 23:59 would give at least 8,640,000, past the last valid value, 8,639,999.
    return t < kHundredthsPerDay ? t : kHundredthsPerDay - 1;
}

std::tm localTime(std::time_t t) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

std::string formatTimeOfDay(uint32_t t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", unsigned(t / 360000 % 100),
                  unsigned(t / 6000 % 60), unsigned(t / 100 % 60), unsigned(t % 100));
    return text;
}

std::optional<uint32_t> parseTimeOfDay(std::string_view s) {
    // Exactly hh:mm:ss.cc, each field two digits.
    if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
    uint32_t field[4];
    for (int i = 0; i < 4; ++i) {
        // Fields start three characters apart, at 0, 3, 6 and 9, which skips the separators.
        const char* b = s.data() + i * 3;
        if (b[0] < '0' || b[0] > '9' || b[1] < '0' || b[1] > '9') return std::nullopt;
        // With both characters known to be digits, from_chars cannot fail and leave the field
        // unset.
        std::from_chars(b, b + 2, field[i]);
    }
    if (field[0] > 23 || field[1] > 59 || field[2] > 59) return std::nullopt;
    return ((field[0] * 60 + field[1]) * 60 + field[2]) * 100 + field[3];
}

}  // namespace platform
