#include "core/model/data_classes.h"

#include "core/util/error.h"

#include <algorithm>

namespace {

VtError missingElement(const QString& what) {
  return VtError(QStringLiteral("Элемент семейства не найден: %1").arg(what), 5);
}

// The index of a 1-based position, or the error of an element that is not there.
size_t positionIndex(int32_t position, int32_t count) {
  if (position < 1 || position > count) throw missingElement(QString::number(position));
  return static_cast<size_t>(position - 1);
}

// The index of a key (an empty key names no element), or the error of an element that is not there.
size_t keyIndex(const std::vector<QString>& keys, const QString& key) {
  const auto it = key.isEmpty() ? keys.end() : std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) throw missingElement(QStringLiteral("\"%1\"").arg(key));
  return static_cast<size_t>(it - keys.begin());
}

}  // namespace

std::shared_ptr<::clsProds> clsBludo::clsProds() {
  if (!held_) held_ = std::make_shared<::clsProds>();
  return held_;
}

const ::clsProds& clsBludo::Record() const {
  static const ::clsProds empty;
  return held_ ? *held_ : empty;
}

void clsBludo::setClsProds(std::shared_ptr<::clsProds> record) { held_ = std::move(record); }

std::shared_ptr<clsBludo> colBludo::Add(const QString& sKey) {
  if (!sKey.isEmpty() && std::find(keys_.begin(), keys_.end(), sKey) != keys_.end())
    throw VtError(QStringLiteral("Этот ключ уже связан с элементом семейства: %1").arg(sKey), 457);
  auto element = std::make_shared<clsBludo>();
  // Reserve both first so that a failed allocation leaves the two lists in step; room grows by
  // doubling, so adding n elements moves them O(n) times in all.
  if (items_.size() == items_.capacity() || keys_.size() == keys_.capacity()) {
    const size_t room = std::max<size_t>(8, 2 * items_.size());
    items_.reserve(room);
    keys_.reserve(room);
  }
  items_.push_back(element);
  keys_.push_back(sKey);
  return element;
}

std::shared_ptr<clsBludo> colBludo::Item(int32_t position) const {
  return items_[positionIndex(position, Count())];
}

std::shared_ptr<clsBludo> colBludo::Item(const QString& key) const { return items_[keyIndex(keys_, key)]; }

void colBludo::Remove(int32_t position) {
  const size_t index = positionIndex(position, Count());
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

void colBludo::Remove(const QString& key) {
  const size_t index = keyIndex(keys_, key);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::shared_ptr<::colBludo> colRation::colBludo() {
  if (!held_) held_ = std::make_shared<::colBludo>();
  return held_;
}

void colRation::setColBludo(std::shared_ptr<::colBludo> collection) { held_ = std::move(collection); }
