/*
 * Stores a text key on each tree item and answers questions from it: the node's kind from the
 * leading characters, its numbers from fixed positions behind them. The kind tests and number
 * readers work on the key alone, while the two searches walk the whole tree comparing keys
 * exactly. Text that does not parse as a number raises an error carrying the full key.
 */
#include "menu/node_keys.h"

#include "core/util/error.h"
#include "core/util/numtext.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QString Node_Key(const QTreeWidgetItem* node) {
  return node ? node->data(0, kNodeKeyRole).toString() : QString();
}

void Set_Node_Key(QTreeWidgetItem* node, const QString& key) {
  if (node) node->setData(0, kNodeKeyRole, key);
}

namespace {
bool hasPrefix(const QTreeWidgetItem* node, const char* prefix) {
  return Node_Key(node).startsWith(QLatin1String(prefix), Qt::CaseSensitive);
}

// A number read from part of a key; the whole key goes into the error.
double keyNumber(const QString& text, const QString& key) {
  const auto value = rus::toDouble(text);
  if (!value) throw VtError(QStringLiteral("Неверный ключ узла: %1").arg(key));
  return *value;
}

int32_t wholeNumber(const QString& text, const QString& key) { return rus::toInt32(keyNumber(text, key)); }
}  // namespace

bool isPro(const QTreeWidgetItem* node) { return hasPrefix(node, "pro"); }
bool isSMenu(const QTreeWidgetItem* node) { return hasPrefix(node, "smn"); }
bool isMBase(const QTreeWidgetItem* node) { return hasPrefix(node, "mbl"); }
bool isMMenu(const QTreeWidgetItem* node) { return hasPrefix(node, "mmn"); }
// A null node passes as a dish, so callers that go on to use the node must test for null first, as
// CorPrice does.
bool isBl(const QTreeWidgetItem* node) { return !node || hasPrefix(node, "blu"); }
bool isBB(const QTreeWidgetItem* node) { return hasPrefix(node, "bbl"); }

double ShowNuimB(const QTreeWidgetItem* node) {
  const QString key = Node_Key(node);
  return keyNumber(key.mid(3), key);
}

// For "smn00020005" this reads "0002", and SIndex reads "0005".
int32_t FIndex(const QString& key) { return wholeNumber(key.mid(3, 4), key); }
int32_t SIndex(const QString& key) { return wholeNumber(key.right(4), key); }

QTreeWidgetItem* Find_Node(const QTreeWidget* tree, const QString& key) {
  if (!tree) return nullptr;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
    if (Node_Key(*it) == key) return *it;
  return nullptr;
}

int32_t GetIndexByKey(const QString& key, const QTreeWidget* tree) {
  if (!tree) return -1;
  int32_t position = 0;
  int32_t best = -1;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
    // Counted before the key test, so that nodes with other keys also advance the fallback
    // position.
    ++position;
    if (Node_Key(*it) != key) continue;
    const QVariant stamped = (*it)->data(0, kNodeOrderRole);
    const int32_t order = stamped.isValid() ? stamped.toInt() : position;
    // The walk cannot stop at the first match: matches stamped 7 and then 4 must give 4.
    if (best < 0 || order < best) best = order;
  }
  return best;
}
