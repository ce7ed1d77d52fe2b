#pragma once
// The hourly job that writes the DUE_SOON and OVERDUE notifications in the
// database (each loan and due date once, by its dedup key).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <boost/asio/io_context.hpp>

namespace gw {
struct Settings;
}

namespace gw::jobs {

class DueNoticeJob {
public:
    // `settings` must outlive the job. Its clock decides "now" when set.
    DueNoticeJob(boost::asio::io_context &ioc, const Settings &settings);
    ~DueNoticeJob();
    DueNoticeJob(const DueNoticeJob &) = delete;
    DueNoticeJob &operator=(const DueNoticeJob &) = delete;

    // Runs once soon after start and then every `period` (default one hour),
    // off the io_context's threads. Does nothing when jobs are disabled.
    void start();
    // Cancels the timer and waits for a run in progress (a stopped job stays stopped).
    void stop();

    // One run, on the calling thread: with `now` (unix seconds) the reminders
    // are computed for that moment, else for the settings' clock or the
    // database's. Returns the notifications written, or nullopt when the
    // database refused or could not be reached.
    std::optional<int> runOnce(std::optional<std::int64_t> now = std::nullopt);

    void setPeriod(std::chrono::seconds period);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace gw::jobs
