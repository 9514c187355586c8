/*
 * Forwards each utterance to the page, as written and in spoken form.
 */
#include "platform/host/web/PageVoice.h"

#include "platform/host/web/PageBridge.h"

namespace platform {

void PageVoice::say(const std::string& text, Nanos) { page::speak(text, spokenForm(text)); }
void PageVoice::stop(Nanos) { page::hush(); }

}  // namespace platform
