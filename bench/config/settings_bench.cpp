// Reg_Read runs once or more per priced line: its cost on a store of some fifty keys, when the
// file has not changed for a while (one stat per read; its floor: the stat alone) and in the
// moments right after a write (the file's text compared too), and a read after each write (the
// file parsed again).
#include "core/config/settings_store.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace {

struct Store {
  QTemporaryDir dir;
  Store() {
    settings::useFolder(dir.path());
    for (int k = 1; k <= 50; ++k) Reg_Save(15, QStringLiteral("Menu%1").arg(k), QStringLiteral("Вариант %1, обед").arg(k));
    Reg_Save(15, QStringLiteral("GlobalNac"), QStringLiteral("12,5"));
  }
  ~Store() { settings::useFolder(QString()); }
  // Past the moments after the last write in which a second one could keep the file's stamp.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }
};

void BM_Reg_Read_Settled(benchmark::State& state) {
  Store store;
  Store::settle();
  Reg_Read(15, QStringLiteral("GlobalNac"), QStringLiteral("0"));
  for (auto _ : state) benchmark::DoNotOptimize(Reg_Read(15, QStringLiteral("GlobalNac"), QStringLiteral("0")));
}
BENCHMARK(BM_Reg_Read_Settled)->Unit(benchmark::kMicrosecond);

void BM_Floor_Stat(benchmark::State& state) {
  Store store;
  const QByteArray file = QFile::encodeName(store.dir.filePath(QStringLiteral("settings.ini")));
  struct stat st {};
  for (auto _ : state) benchmark::DoNotOptimize(::stat(file.constData(), &st));
}
BENCHMARK(BM_Floor_Stat)->Unit(benchmark::kMicrosecond);

void BM_Reg_Read_JustWritten(benchmark::State& state) {
  Store store;
  for (auto _ : state) benchmark::DoNotOptimize(Reg_Read(15, QStringLiteral("GlobalNac"), QStringLiteral("0")));
}
BENCHMARK(BM_Reg_Read_JustWritten)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void BM_Reg_Save_Then_Read(benchmark::State& state) {
  Store store;
  int k = 0;
  for (auto _ : state) {
    Reg_Save(15, QStringLiteral("dNDS"), QString::number(++k % 100));
    benchmark::DoNotOptimize(Reg_Read(15, QStringLiteral("GlobalNac"), QStringLiteral("0")));
  }
}
BENCHMARK(BM_Reg_Save_Then_Read)->Unit(benchmark::kMicrosecond);

}  // namespace
