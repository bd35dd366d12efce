// Preloaded into a Qt program by the start-up benchmark: at the first moment the program's event
// loop has nothing left to do, the time (CLOCK_MONOTONIC, ns) goes to the file named by
// VELTARO_BENCH_IDLE_FILE and the program is asked to quit. Without that variable it does nothing.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// A zero timer fires once the events already queued are handled; one that fires inside a
// processEvents() of the start-up itself (outside the event loop) waits for the next chance.
void probe() {
  if (QThread::currentThread()->loopLevel() == 0) {
    QTimer::singleShot(0, QCoreApplication::instance(), probe);
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (FILE* f = std::fopen(std::getenv("VELTARO_BENCH_IDLE_FILE"), "w")) {
    std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(f);
  }
  QCoreApplication::quit();
}

void arm() {
  if (std::getenv("VELTARO_BENCH_IDLE_FILE")) QTimer::singleShot(0, QCoreApplication::instance(), probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)
