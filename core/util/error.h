#pragma once
// The one exception type of the system: an error that reaches the caller (a raised error).
#include <QString>
#include <stdexcept>

class VtError : public std::runtime_error {
 public:
  explicit VtError(const QString& description, int code = 0)
      : std::runtime_error(description.toStdString()), description_(description), code_(code) {}
  const QString& description() const { return description_; }
  int code() const { return code_; }

 private:
  QString description_;
  int code_;
};

// The error of a text that should have been a number (code 13).
inline VtError typeMismatchError(const QString& text) {
  return VtError(QStringLiteral("Несоответствие типа: \"%1\" не является числом").arg(text), 13);
}

// What to show for any exception: a VtError's own description, else the library's text.
inline QString errorText(const std::exception& e) {
  if (const auto* vt = dynamic_cast<const VtError*>(&e)) return vt->description();
  return QString::fromUtf8(e.what());
}
