#pragma once
// The time of day as DOS's time-of-day call gives it: hundredths of a second since midnight.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr uint32_t kHundredthsPerDay = 24u * 60 * 60 * 100;

// The host's local time of day.
uint32_t localTimeOfDay();
// The calendar time t in the host's time zone.
std::tm localTime(std::time_t t);

// "hh:mm:ss.cc", as a person reads it; and back (nothing for a text that is not one, or a time
// past 23:59:59.99).
std::string formatTimeOfDay(uint32_t hundredths);
std::optional<uint32_t> parseTimeOfDay(std::string_view text);

}  // namespace platform
