// A recording of a game: any text either reads as steps and facts or is refused with the line's
// token at fault; keys given moments come in the order of their reads, every time of day lies
// within a day, and what the recorder would write for the steps and facts reads back as them.
#include "fuzz/targets/FuzzTargets.h"
#include "platform/host/KeyScript.h"
#include "platform/kits/TimeOfDay.h"

namespace fuzzing {

namespace {

bool sameSteps(const std::vector<platform::ScriptStep>& a, const std::vector<platform::ScriptStep>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].waitRetraces != b[i].waitRetraces || a[i].atPoll != b[i].atPoll ||
            a[i].atTime != b[i].atTime || a[i].stop != b[i].stop)
            return false;
    return true;
}

bool sameFacts(const platform::ScriptFacts& a, const platform::ScriptFacts& b) {
    auto sameCard = [](const auto& x, const auto& y) {
        return x.has_value() == y.has_value() &&
               (!x ||
                (x->present == y->present && (!x->present || (x->port == y->port && x->irq == y->irq))));
    };
    return a.version == b.version && a.seed == b.seed && a.timesOfDay == b.timesOfDay &&
           sameCard(a.sound, b.sound);
}

}  // namespace

void fuzzRecording(Bytes bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    platform::ScriptError error;
    platform::ScriptFacts facts;
    const auto steps = platform::parseKeyScript(text, &error, &facts);
    if (!steps) {
        FUZZ_CHECK(!error.message.empty());
        FUZZ_CHECK(error.position < text.size());
        FUZZ_CHECK(text.substr(error.position, error.token.size()) == error.token);
        FUZZ_CHECK(platform::scriptLine(text, error.position) >= 1);
        return;
    }
    int64_t lastRead = 0;
    for (const platform::ScriptStep& step : *steps) {
        if (step.atPoll == 0) continue;
        FUZZ_CHECK(step.atPoll >= lastRead);
        lastRead = step.atPoll;
    }
    for (uint32_t t : facts.timesOfDay) FUZZ_CHECK(t < platform::kHundredthsPerDay);
    // A version with a blank or a '>' cannot be written back as one token.
    if (facts.version && facts.version->find_first_of(" \t\n\r\v\f>") != std::string::npos) return;

    const std::string written = platform::scriptText(*steps, facts);
    platform::ScriptFacts factsAgain;
    const auto again = platform::parseKeyScript(written, &error, &factsAgain);
    FUZZ_CHECK(again && sameSteps(*steps, *again) && sameFacts(facts, factsAgain));
}

}  // namespace fuzzing
