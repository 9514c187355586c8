#include "platform/kits/TimeTrap.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitControl = 0x43;
// Channel 0, low byte then high byte, mode 3 (square wave), binary counting.
constexpr uint8_t kChannel0Mode3 = 0x36;
constexpr int kTimerIrq = 0;
constexpr uint32_t kBiosDivisor = 65536;  // the BIOS clock's 18.2 Hz

}  // namespace

TimeTrap::TimeTrap(Machine& machine) : machine_(machine) {}

// Only the vector is put back here: the timer chip may already be gone when the kit is, and a
// program that ends still hooked would leave the machine calling into nothing.
TimeTrap::~TimeTrap() {
    if (installed_) machine_.setIrqHandler(kTimerIrq, std::move(oldVector_));
}

void TimeTrap::trapInstall(int16_t on, int16_t signal) {
    if (on != 0) {
        if (!installed_) {
            oldVector_ = machine_.setIrqHandler(kTimerIrq, [this] { tick(); });
            installed_ = true;
        }
        signal_ = signal != 0;
        trapSetRate(0);
    } else {
        trapSetRate(0);
        if (installed_) {
            machine_.setIrqHandler(kTimerIrq, std::move(oldVector_));
            oldVector_ = nullptr;
            installed_ = false;
        }
        signal_ = false;
    }
}

void TimeTrap::trapSetRate(uint16_t divisor) {
    divisor_ = divisor == 0 ? kBiosDivisor : divisor;
    machine_.out(kPitControl, kChannel0Mode3);
    machine_.out(kPitChannel0, uint8_t(divisor));
    machine_.out(kPitChannel0, uint8_t(divisor >> 8));
}

void TimeTrap::trapSetCountdown(int16_t n) { countdown_ = n; }

void TimeTrap::trapAddCountdown(int16_t n) {
    // The countdown runs on below 0 while a firing waits to be served, so adding the next delay
    // to it keeps the tune on time. A sum below 1 would never step from 1 to 0 and is made 1
    // (fire at the next tick): that includes 0, the sum when the music was late by exactly the
    // delay added. A sum beyond the 16-bit range stops at its top.
    int32_t sum = int32_t(countdown_) + n;
    if (sum <= 0) sum = 1;
    countdown_ = int16_t(std::min<int32_t>(sum, INT16_MAX));
}

int16_t TimeTrap::trapCheck(int16_t& count) {
    count = countdown_;
    if (!fired_) return 0;
    fired_ = false;
    return 1;
}

void TimeTrap::tick() {
    if (inService_) return;
    inService_ = true;
    // The count stops at the bottom of its range instead of wrapping round to fire again.
    if (countdown_ > INT16_MIN) {
        --countdown_;
        if (countdown_ == 0) {
            fired_ = true;
            if (signal_) musicEvent_ = true;
        }
    }
    // The old vector (the BIOS clock) runs once for every 65,536 input clocks that have passed,
    // whatever the rate, so the time of day keeps its pace.
    chainAccumulator_ += divisor_;
    if (chainAccumulator_ >= kBiosDivisor) {
        chainAccumulator_ -= kBiosDivisor;
        if (oldVector_) oldVector_();
    }
    inService_ = false;
}

}  // namespace platform
