/*
 * Records a watcher's events under one mutex and lets a test wait for them. The callback stores an
 * event, updates the counts and the type-and-path index, then wakes the waiting test, which checks
 * its condition again under the same lock.
 */
#include "support/event_log.h"

#include <gtest/gtest.h>

namespace quillora::testing {

// The callback keeps a pointer to this log, so the log must outlive the watcher.
std::function<void(FileWatchEvent const&)> EventLog::callback()
{
    return [this](FileWatchEvent const& event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        ++m_counts[event.event_type];
        for (auto const& path : event.paths)
            m_seen.insert(key(event.event_type, path));
        m_changed.notify_all();
    };
}

bool EventLog::wait_for(std::string const& type, std::string const& path)
{
    return wait_until([&] { return m_seen.contains(key(type, path)); });
}

bool EventLog::wait_for_count(std::string const& type, std::size_t count, std::string const& or_type, std::string const& or_path)
{
    return wait_until([&] { return m_counts[type] >= count || m_seen.contains(key(or_type, or_path)); });
}

bool EventLog::saw(std::string const& type, std::string const& path)
{
    std::lock_guard lock(m_mutex);
    return m_seen.contains(key(type, path));
}

std::vector<FileWatchEvent> EventLog::events()
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> EventLog::paths()
{
    std::vector<std::string> all;
    // events() returns a copy taken under the lock, so the loop runs without holding it.
    for (auto const& event : events())
        all.insert(all.end(), event.paths.begin(), event.paths.end());
    return all;
}

std::unique_ptr<FileWatcher> watch(std::vector<std::string> const& roots, EventLog& log)
{
    auto watcher = FileWatcher::create(roots, log.callback());
    EXPECT_TRUE(watcher.ok()) << watcher.error().message;
    return watcher.ok() ? std::move(watcher).value() : nullptr;
}

}
