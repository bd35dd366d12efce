#pragma once
// A tagged value as the system passes it around: empty, Null (a database Null), a text or a number.
#include <QString>
#include <cstdint>
#include <utility>

class Variant {
 public:
  enum class Kind { Empty, Null, Text, Number };

  Variant() = default;
  Variant(const QString& text) : kind_(Kind::Text), text_(text) {}
  Variant(QString&& text) : kind_(Kind::Text), text_(std::move(text)) {}
  Variant(const char* text) : kind_(Kind::Text), text_(QString::fromUtf8(text)) {}
  Variant(double number) : kind_(Kind::Number), number_(number) {}
  Variant(int number) : kind_(Kind::Number), number_(number) {}
  Variant(long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  Variant(long long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  static Variant null() { Variant v; v.kind_ = Kind::Null; return v; }

  Kind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == Kind::Empty; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isText() const { return kind_ == Kind::Text; }
  bool isNumber() const { return kind_ == Kind::Number; }
  // Empty or Null: holds no value.
  bool isBlank() const { return kind_ == Kind::Empty || kind_ == Kind::Null; }

  // Text form: empty and Null give "", a number its Russian text (decimal comma, shortest exact form).
  QString toText() const;
  // Number form: empty and Null give 0, a text is read with the Russian convention
  // (decimal comma; a decimal point is accepted too). Throws VtError when the text is not a number.
  double toNumber() const;
  // Number form rounded half to even into a 32-bit integer; throws VtError on overflow or bad text.
  int32_t toInt32() const;

  const QString& textRef() const { return text_; }
  double numberRef() const { return number_; }

  // Same kind and same value: texts compare exactly, numbers by value; Empty, Null, a text and
  // a number never equal one another (compare toText() or toNumber() for a looser test).
  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

 private:
  Kind kind_ = Kind::Empty;
  QString text_;
  double number_ = 0;
};
