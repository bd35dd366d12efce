// Start-up to the first idle event loop: the program on a copy of the demo data, and beside it a
// bare Qt program that opens the same three files and shows a main window with a menu bar and a
// status line, started in turn as new processes. Each run counts from just before the process is
// started to its first idle moment, which the preloaded hook (helpers/) writes down before it
// quits the program. The counters are the medians of the runs and their ratio; the cpu ones are
// each process's own CPU time, its shutdown included, less sensitive to a busy machine.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A data folder with a copy of the demo bases, and a home, settings and runtime folder of the
// benchmark's own, so the runs never see the user's settings or a running copy's lock.
struct Setup {
  QTemporaryDir dir;
  QString data, runtime, idleFile;
  std::vector<std::string> env;

  Setup() {
    data = dir.filePath(QStringLiteral("VT_Bases"));
    QDir().mkpath(data + QStringLiteral("/DB"));
    for (const char* file : {"db101.mdb", "db011.MDB", "bl_base.mdb"})
      if (!QFile::copy(QStringLiteral(VELTARO_DEMO_BASES_DIR "/") + file, data + QStringLiteral("/DB/") + file))
        std::fprintf(stderr, "cannot copy the demo base %s\n", file);
    const QString home = dir.filePath(QStringLiteral("home"));
    runtime = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    idleFile = dir.filePath(QStringLiteral("idle"));

    const char* replaced[] = {"HOME=", "XDG_", "LD_PRELOAD=", "QT_QPA_PLATFORM=", "VELTARO_BENCH_IDLE_FILE="};
    for (char** e = environ; *e; ++e) {
      bool keep = true;
      for (const char* r : replaced) keep = keep && std::strncmp(*e, r, std::strlen(r)) != 0;
      if (keep) env.emplace_back(*e);
    }
    const auto set = [this](const char* name, const QString& value) {
      env.push_back(std::string(name) + "=" + value.toStdString());
    };
    set("HOME", home);
    set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    set("XDG_RUNTIME_DIR", runtime);
    set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    set("LD_PRELOAD", QStringLiteral(VELTARO_IDLE_HOOK));
    set("VELTARO_BENCH_IDLE_FILE", idleFile);
  }

  struct Run {
    double ms = -1;   // to the first idle moment; -1 when it failed
    double cpu = 0;   // CPU time of the whole process
  };
  Run run(const std::vector<std::string>& args) const {
    QFile::remove(idleFile);
    QFile::remove(runtime + QStringLiteral("/veltaro.lock"));
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

    const long long started = monotonicNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    for (long long waited = 0; wait4(pid, &status, WNOHANG, &usage) != pid; ++waited) {
      if (waited > 60000) {  // a minute: it is not going to get there
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return {};
      }
      usleep(1000);
    }
    long long idle = 0;
    if (FILE* f = std::fopen(idleFile.toLocal8Bit().constData(), "r")) {
      if (std::fscanf(f, "%lld", &idle) != 1) idle = 0;
      std::fclose(f);
    }
    if (idle <= started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return {static_cast<double>(idle - started) / 1e6, ms(usage.ru_utime) + ms(usage.ru_stime)};
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void BM_Start_Up(benchmark::State& state) {
  Setup s;
  // VELTARO_BENCH_PROGRAM names another build of the program to measure instead.
  const char* other = std::getenv("VELTARO_BENCH_PROGRAM");
  const std::vector<std::string> program{other && *other ? other : VELTARO_PROGRAM, "/DIR:" + s.data.toStdString()};
  const std::vector<std::string> bare{VELTARO_BARE_PROGRAM, s.data.toStdString()};
  // Once each before the timing: font caches, and what the program stores at its first start.
  if (s.run(program).ms < 0 || s.run(bare).ms < 0) {
    state.SkipWithError("a program did not reach its event loop");
    return;
  }
  std::vector<double> ms, floor, cpu, floorCpu;
  for (auto _ : state) {
    const Setup::Run a = s.run(program), b = s.run(bare);
    if (a.ms < 0 || b.ms < 0) {
      state.SkipWithError("a program did not reach its event loop");
      return;
    }
    ms.push_back(a.ms);
    floor.push_back(b.ms);
    cpu.push_back(a.cpu);
    floorCpu.push_back(b.cpu);
  }
  state.counters["ms"] = median(ms);
  state.counters["floor_ms"] = median(floor);
  state.counters["x_floor"] = median(ms) / median(floor);
  state.counters["cpu_ms"] = median(cpu);
  state.counters["floor_cpu_ms"] = median(floorCpu);
  state.counters["x_floor_cpu"] = median(cpu) / median(floorCpu);
}
BENCHMARK(BM_Start_Up)->Iterations(41)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
