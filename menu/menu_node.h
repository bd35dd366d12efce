#pragma once
// A node of the menu tree that keeps its key, its place in the order of adding and its picture
// itself: a rebuild makes thousands, and a plain item would store each as a variant of its own.
// A node's place is kept as a distance from its parent's place, so that when the places before
// a variant move only the variant's own node changes.
#include "core/util/app_state.h"
#include "menu/node_keys.h"

#include <QIcon>
#include <QTreeWidgetItem>

class Menu_Node : public QTreeWidgetItem {
 public:
  Menu_Node(QString text, QString key, int32_t order, int picture)
      : text_(std::move(text)), key_(std::move(key)), order_(order), picture_(picture) {
    if (picture > 0) icon_ = app_state::treeImage(picture);
  }
  Menu_Node(QString text, QString key, int32_t order, QIcon icon, int picture)
      : text_(std::move(text)), key_(std::move(key)), icon_(std::move(icon)), order_(order), picture_(picture) {}

  const QString& text() const { return text_; }
  const QString& key() const { return key_; }
  int picture() const { return picture_; }
  // The distance from the parent's place. Nothing shows it, so no view is told.
  void setOrder(int32_t order) { order_ = order; }
  void setPicture(int picture) {
    picture_ = picture;
    setData(0, Qt::DecorationRole, picture > 0 ? QVariant(app_state::treeImage(picture)) : QVariant());
  }

  QVariant data(int column, int role) const override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          return text_;
        case kNodeKeyRole:
          return key_;
        case kNodeOrderRole:
          return parent() ? parent()->data(0, kNodeOrderRole).toInt() + order_ : order_;
        case Qt::DecorationRole:
          return icon_.isNull() ? QVariant() : QVariant(icon_);
        default:
          break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          text_ = value.toString();
          emitDataChanged();
          return;
        case kNodeKeyRole:
          key_ = value.toString();
          emitDataChanged();
          return;
        case kNodeOrderRole:
          order_ = value.toInt() - (parent() ? parent()->data(0, kNodeOrderRole).toInt() : 0);
          emitDataChanged();
          return;
        case Qt::DecorationRole:
          icon_ = qvariant_cast<QIcon>(value);
          emitDataChanged();
          return;
        default:
          break;
      }
    }
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  QString text_;
  QString key_;
  QIcon icon_;
  int32_t order_;
  int picture_;
};
