#include "platform/LocalTime.h"

#include "platform/qt/ZoneWatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

// The system zone's file, read when TZ is unset.
constexpr char ZONE_FILE[] = "/etc/localtime";
// Without a watch (no event loop to deliver it, or no inotify) the zone is read again this often.
constexpr std::time_t UNWATCHED_ZONE_SECONDS = 60;

class ZoneFollower : public QObject {
 public:
  explicit ZoneFollower(QCoreApplication* application) : QObject(application), watch_(ZONE_FILE) {
    if (watch_.Descriptor() < 0) return;
    notifier_ = new QSocketNotifier(watch_.Descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
      if (watch_.TakeChange()) stale_ = true;
    });
  }
  bool Watching() const { return notifier_ != nullptr; }
  bool TakeStale() {
    const bool stale = stale_;
    stale_ = false;
    return stale;
  }

 private:
  ZoneFileWatch watch_;
  QSocketNotifier* notifier_ = nullptr;
  bool stale_ = false;
};

QPointer<ZoneFollower> Follower;
bool Initialised = false;
std::string SeenTz;
bool SeenTzSet = false;
std::time_t ReadAt = 0;

// localtime_r leaves the zone as tzset last read it; this calls tzset only when TZ has changed,
// the zone file's watch saw a change, or, with no watch, once a minute.
void RefreshZone(std::time_t now) {
  const char* tz = std::getenv("TZ");
  bool stale = !Initialised || (tz != nullptr) != SeenTzSet || (tz != nullptr && SeenTz != tz);
  // One follower per application; it goes with the application it was made for.
  if (Follower.isNull() && QCoreApplication::instance() != nullptr) {
    Follower = new ZoneFollower(QCoreApplication::instance());
  }
  if (!Follower.isNull() && Follower->TakeStale()) stale = true;
  const bool watched = !Follower.isNull() && Follower->Watching();
  if (!watched && (now - ReadAt >= UNWATCHED_ZONE_SECONDS || now < ReadAt)) stale = true;
  if (!stale) return;
  ::tzset();
  Initialised = true;
  SeenTzSet = tz != nullptr;
  SeenTz = tz != nullptr ? tz : "";
  ReadAt = now;
}

}  // namespace

bool ToLocalTime(std::time_t time, std::tm* local) {
  RefreshZone(time);
  return ::localtime_r(&time, local) != nullptr;
}

}  // namespace platform
