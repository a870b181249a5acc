#pragma once

#include "commands/watcher.h"
#include "models/results.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillora::testing {

// How long a test waits for an event that should come.
inline constexpr std::chrono::seconds event_deadline { 20 };

// Collects the events of a watcher, which arrive on its own thread. Lookups are indexed,
// because a storm brings thousands of events and every one wakes the waiting test.
class EventLog {
public:
    std::function<void(FileWatchEvent const&)> callback();

    // Waits until an event of `type` names `path`; false when the deadline passes first.
    bool wait_for(std::string const& type, std::string const& path);

    // Waits until `count` events of `type` have arrived, or one of `or_type` naming `or_path`.
    bool wait_for_count(std::string const& type, std::size_t count, std::string const& or_type, std::string const& or_path);

    bool saw(std::string const& type, std::string const& path);
    std::vector<FileWatchEvent> events();

    // Every path mentioned so far.
    std::vector<std::string> paths();

private:
    static std::string key(std::string const& type, std::string const& path) { return type + '\n' + path; }

    template<typename Predicate>
    bool wait_until(Predicate done)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, event_deadline, done);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FileWatchEvent> m_events;
    std::unordered_map<std::string, std::size_t> m_counts;
    std::unordered_set<std::string> m_seen;
};

// A watcher over `roots` that reports into `log`; null (and a test failure) when it cannot be made.
std::unique_ptr<FileWatcher> watch(std::vector<std::string> const& roots, EventLog& log);

}
