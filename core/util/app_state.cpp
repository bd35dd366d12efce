/*
 * Holds one process-wide record of the main window, pictures and callbacks, which the free
 * functions read and replace. The record has no lock. Callbacks are registered first and used
 * later; while one is unset, its call does nothing.
 */
#include "core/util/app_state.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <map>
#include <utility>

namespace app_state {

namespace {
struct State {
  // QPointer turns null when the widget is destroyed, so the getters never return a dangling
  // window.
  QPointer<QMainWindow> window;
  QPointer<QMdiArea> mdi;
  std::function<void(const QString&)> statusSink;
  std::map<int, QIcon> images;
  QList<QIcon> mainImages;
  std::function<QList<QIcon>()> makeMainImages;
  std::function<void(const QString&)> opener;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void setMainWindow(QMainWindow* window, QMdiArea* mdi) {
  state().window = window;
  state().mdi = mdi;
}
QMainWindow* mainWindow() { return state().window.data(); }
QMdiArea* mdiArea() { return state().mdi.data(); }

void setStatusSink(std::function<void(const QString&)> sink) { state().statusSink = std::move(sink); }
void writeStatus(const QString& text) {
  // Copy first: the sink may replace itself while it runs.
  auto sink = state().statusSink;
  if (sink) sink(text);
}

void setTreeImage(int number, const QIcon& icon) { state().images[number] = icon; }
QIcon treeImage(int number) {
  // A lookup with find, because operator[] would add an empty icon for each unknown number.
  const auto it = state().images.find(number);
  return it == state().images.end() ? QIcon() : it->second;
}

void setMainImages(std::function<QList<QIcon>()> make) {
  state().mainImages.clear();
  state().makeMainImages = std::move(make);
}
const QList<QIcon>& mainImages() {
  State& s = state();
  // The maker is taken out before it runs, so it runs once, and a nested read during the making
  // gets the list as it stands instead of recursing.
  if (s.makeMainImages) s.mainImages = std::exchange(s.makeMainImages, nullptr)();
  return s.mainImages;
}
QIcon mainImage(int number) {
  const auto& images = mainImages();
  // Number 1 is images[0]; 0 and size + 1 both give a null icon.
  return number >= 1 && number <= images.size() ? images[number - 1] : QIcon();
}

void setWindowOpener(std::function<void(const QString&)> opener) { state().opener = std::move(opener); }
void openWindow(const QString& formName) {
  // The copy keeps the callable alive if the opener registers another one while it runs.
  auto opener = state().opener;
  if (opener) opener(formName);
}

void reset() { state() = State(); }

}  // namespace app_state
