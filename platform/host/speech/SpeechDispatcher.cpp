/*
 * Speaks through a client library loaded at run time, with one thread making the calls. open()
 * loads the library and fills a Worker, and the constructor starts its thread. say() and stop()
 * then change the Worker's queue and flags under its mutex and wake the thread, which releases the
 * mutex while it talks to the service. Built without the library's header, open() just fails with
 * a reason.
 */
#include "platform/host/speech/SpeechDispatcher.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#if SPACE4_HAVE_SPEECHD
#include <dlfcn.h>
#include <libspeechd.h>
#endif

namespace platform {

#if SPACE4_HAVE_SPEECHD

namespace {

// The client library's soname: the one its Debian package (libspeechd2) installs.
constexpr const char* kClientLibrary = "libspeechd.so.2";

// decltype takes the types from the header without referring to the functions themselves, so the
// program links without the library. The pointers hold only while library stays open.
struct Client {
    void* library = nullptr;
    decltype(&spd_open2) open2 = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_set_voice_rate) setRate = nullptr;
    decltype(&spd_close) close = nullptr;
};

template <class F>
bool bind(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// On failure library is null and error holds the reason; on success the library stays open for the
// destructor to close.
bool load(Client& c, std::string* error) {
    c.library = dlopen(kClientLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!c.library) {
        const char* why = dlerror();
        *error = std::string("speech-dispatcher's client library is not installed (") +
                 (why ? why : kClientLibrary) + ")";
        return false;
    }
    if (bind(c.library, "spd_open2", c.open2) && bind(c.library, "spd_say", c.say) &&
        bind(c.library, "spd_cancel", c.cancel) && bind(c.library, "spd_set_voice_rate", c.setRate) &&
        bind(c.library, "spd_close", c.close))
        return true;
    *error = std::string(kClientLibrary) + " lacks the calls space4 makes";
    dlclose(c.library);
    c.library = nullptr;
    return false;
}

}  // namespace

// client, rate and tell are set before the thread starts, which then reads them without the lock;
// said, cut and closing are shared between threads and need mutex.
struct SpeechDispatcher::Worker {
    Client client;
    int rate = 0;
    std::function<void(const std::string&)> tell;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> said;  // utterances not yet handed to the service
    bool cut = false;              // the service is to be silenced before the next utterance
    bool closing = false;
    std::thread thread;

    // A failed connection does not end the loop: it goes on emptying the queue, so the texts of a
    // long game do not pile up.
    void run() {
        char* failure = nullptr;
        SPDConnection* connection =
            client.open2("space4", "narrator", nullptr, SPD_MODE_SINGLE, nullptr, 1, &failure);
        if (!connection) {
            if (tell)
                tell(std::string("no speech: speech-dispatcher cannot be reached (") +
                     (failure ? failure : "no reason given") + ")");
            std::free(failure);
        } else if (rate != 0) {
            client.setRate(connection, rate);
        }
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return closing || cut || !said.empty(); });
            // Tested before the queue, so utterances still waiting at exit are dropped, not
            // spoken.
            if (closing) break;
            // A cut goes ahead of the queue. If A and B are waiting and stop() is followed by
            // say(C), the queue holds just C and cut is set: this turn cancels, the next one
            // speaks C.
            const bool silence = std::exchange(cut, false);
            std::string text;
            if (!silence) {
                text = std::move(said.front());
                said.pop_front();
            }
            lock.unlock();
            if (connection && silence) client.cancel(connection);
            // Messages rather than text: they are not held back behind a screen reader's own.
            if (connection && !silence) client.say(connection, SPD_MESSAGE, text.c_str());
            lock.lock();
        }
        lock.unlock();
        if (connection) client.close(connection);
    }
};

SpeechDispatcher::SpeechDispatcher(std::unique_ptr<Worker> worker) : worker_(std::move(worker)) {
    // The thread takes the address of the Worker itself, which stays the same whichever unique_ptr
    // owns it.
    worker_->thread = std::thread([w = worker_.get()] { w->run(); });
}

std::unique_ptr<SpeechDispatcher> SpeechDispatcher::open(int rate,
                                                         std::function<void(const std::string&)> tell,
                                                         std::string* error) {
    auto worker = std::make_unique<Worker>();
    if (!load(worker->client, error)) return nullptr;
    worker->rate = rate;
    worker->tell = std::move(tell);
    return std::unique_ptr<SpeechDispatcher>(new SpeechDispatcher(std::move(worker)));
}

SpeechDispatcher::~SpeechDispatcher() {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->closing = true;
    }
    worker_->wake.notify_one();
    // The thread has to end before dlclose(): it may still be inside a library call, and it closes
    // its connection through the library on the way out.
    worker_->thread.join();
    dlclose(worker_->client.library);
}

void SpeechDispatcher::say(const std::string& text, Nanos) {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->said.push_back(spokenForm(text));
    }
    worker_->wake.notify_one();
}

void SpeechDispatcher::stop(Nanos) {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->said.clear();
        worker_->cut = true;
    }
    worker_->wake.notify_one();
}

#else

// Empty but complete, as the unique_ptr needs to destroy it.
struct SpeechDispatcher::Worker {};

SpeechDispatcher::SpeechDispatcher(std::unique_ptr<Worker> worker) : worker_(std::move(worker)) {}
SpeechDispatcher::~SpeechDispatcher() = default;

std::unique_ptr<SpeechDispatcher> SpeechDispatcher::open(int, std::function<void(const std::string&)>,
                                                         std::string* error) {
    *error = "this space4 was built without speech-dispatcher's header (libspeechd-dev)";
    return nullptr;
}
void SpeechDispatcher::say(const std::string&, Nanos) {}
void SpeechDispatcher::stop(Nanos) {}

#endif

}  // namespace platform
