#pragma once
// The boundary of every event handler: an exception that reaches it is shown with the error
// report, naming the window's module and the handler, and the program goes on.
#include "core/util/error.h"
#include "core/util/helpers.h"

#include <QString>
#include <exception>

namespace ui {
template <typename Fn>
void guarded(const QString& module, const QString& procedure, Fn&& fn) {
  try {
    fn();
  } catch (const VtError& e) {
    Show_Err(e.description(), module, procedure, e.code());
  } catch (const std::exception& e) {
    Show_Err(QString::fromUtf8(e.what()), module, procedure, 0);
  } catch (...) {
    Show_Err(QStringLiteral("Неизвестная ошибка"), module, procedure, 0);
  }
}
}  // namespace ui
