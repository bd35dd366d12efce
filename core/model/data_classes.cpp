#include "core/model/data_classes.h"

#include "core/util/error.h"

#include <algorithm>

namespace {

VtError missingElement(const QString& what) {
  return VtError(QStringLiteral("Элемент семейства не найден: %1").arg(what), 5);
}

}  // namespace

std::shared_ptr<::clsProds> clsBludo::clsProds() {
  if (!held_) held_ = std::make_shared<::clsProds>();
  return held_;
}

void clsBludo::setClsProds(std::shared_ptr<::clsProds> record) { held_ = std::move(record); }

std::shared_ptr<clsBludo> colBludo::Add(const QString& sKey) {
  if (!sKey.isEmpty() && std::find(keys_.begin(), keys_.end(), sKey) != keys_.end())
    throw VtError(QStringLiteral("Этот ключ уже связан с элементом семейства: %1").arg(sKey), 457);
  auto element = std::make_shared<clsBludo>();
  // Reserve both first so that a failed allocation leaves the two lists in step.
  items_.reserve(items_.size() + 1);
  keys_.reserve(keys_.size() + 1);
  items_.push_back(element);
  keys_.push_back(sKey);
  return element;
}

std::shared_ptr<clsBludo> colBludo::Item(int32_t position) const {
  if (position < 1 || position > Count()) throw missingElement(QString::number(position));
  return items_[static_cast<size_t>(position - 1)];
}

std::shared_ptr<clsBludo> colBludo::Item(const QString& key) const {
  const auto it = key.isEmpty() ? keys_.end() : std::find(keys_.begin(), keys_.end(), key);
  if (it == keys_.end()) throw missingElement(QStringLiteral("\"%1\"").arg(key));
  return items_[static_cast<size_t>(it - keys_.begin())];
}

void colBludo::Remove(int32_t position) {
  if (position < 1 || position > Count()) throw missingElement(QString::number(position));
  items_.erase(items_.begin() + (position - 1));
  keys_.erase(keys_.begin() + (position - 1));
}

void colBludo::Remove(const QString& key) {
  const auto it = key.isEmpty() ? keys_.end() : std::find(keys_.begin(), keys_.end(), key);
  if (it == keys_.end()) throw missingElement(QStringLiteral("\"%1\"").arg(key));
  const auto index = it - keys_.begin();
  items_.erase(items_.begin() + index);
  keys_.erase(it);
}

std::shared_ptr<::colBludo> colRation::colBludo() {
  if (!held_) held_ = std::make_shared<::colBludo>();
  return held_;
}

void colRation::setColBludo(std::shared_ptr<::colBludo> collection) { held_ = std::move(collection); }
