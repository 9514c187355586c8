// The key script of the headless host: any text either reads as steps or is refused with the
// token at fault; every key it gives is one the keyboard buffer can hold, and the trace's name
// for it reads back as the same key.
#include <set>

#include "fuzz/targets/FuzzTargets.h"
#include "platform/host/KeyScript.h"
#include "platform/kits/Dos.h"

namespace fuzzing {

void fuzzKeyScript(Bytes bytes) {
    const std::string_view script(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    platform::ScriptError error;
    const auto steps = platform::parseKeyScript(script, &error);
    if (!steps) {
        FUZZ_CHECK(!error.message.empty());
        FUZZ_CHECK(error.position < script.size());
        FUZZ_CHECK(script.substr(error.position, error.token.size()) == error.token);
        return;
    }
    FUZZ_CHECK(steps->size() <= platform::kMostScriptSteps);
    std::set<std::string> named;  // each distinct key once: a long repeat is one key
    for (const platform::ScriptStep& step : *steps) {
        if (step.key.empty()) {
            FUZZ_CHECK(step.waitRetraces >= 0);
            continue;
        }
        // One character, or an extended key: a zero and the scan code.
        FUZZ_CHECK(step.key.size() == 1 || (step.key.size() == 2 && step.key[0] == '\0'));
        if (!named.insert(step.key).second) continue;
        const std::string name = platform::keyName(step.key);
        if (name.rfind("<chr", 0) == 0) continue;  // control characters have no name to type
        platform::ScriptError again;
        const auto back = platform::parseKeyScript(name, &again);
        FUZZ_CHECK(back && back->size() == 1 && (*back)[0].key == step.key);
    }
}

}  // namespace fuzzing
