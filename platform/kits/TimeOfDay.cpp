/*
 * Reads the host's local clock as hundredths of a second since midnight, and converts such counts
 * to fixed-width text and back.
 */
#include "platform/kits/TimeOfDay.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace platform {

uint32_t localTimeOfDay() {
    std::timespec ts{};
    std::timespec_get(&ts, TIME_UTC);
    std::tm local{};
    const std::time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    // A leap second (tm_sec 60) is kept within the day.
    const uint32_t seconds = uint32_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    const uint32_t t = seconds * 100 + uint32_t(ts.tv_nsec / 10'000'000);
    // At 23:59:60.00 t is 8,640,000, one past the last count of the day, so it is held at
    // 8,639,999.
    return t < kHundredthsPerDay ? t : kHundredthsPerDay - 1;
}

std::string formatTimeOfDay(uint32_t t) {
    char text[16];
    // Hours wrap at 100, not 24, which keeps the text at 11 characters; 8,640,000 gives
    // 24:00:00.00, which parseTimeOfDay refuses.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", unsigned(t / 360000 % 100), unsigned(t / 6000 % 60),
                  unsigned(t / 100 % 60), unsigned(t % 100));
    return text;
}

std::optional<uint32_t> parseTimeOfDay(std::string_view s) {
    // Exactly hh:mm:ss.cc, each field two digits.
    if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
    uint32_t field[4];
    for (int i = 0; i < 4; ++i) {
        const char* b = s.data() + i * 3;
        // Two checked digits mean from_chars below cannot fail and leave field[i] unset.
        if (b[0] < '0' || b[0] > '9' || b[1] < '0' || b[1] > '9') return std::nullopt;
        std::from_chars(b, b + 2, field[i]);
    }
    if (field[0] > 23 || field[1] > 59 || field[2] > 59) return std::nullopt;
    // 01:02:03.04 gives 3723 * 100 + 4 = 372304.
    return ((field[0] * 60 + field[1]) * 60 + field[2]) * 100 + field[3];
}

}  // namespace platform
