/*
 * Holds control geometry as fractional twips so layout rules can edit it before it becomes pixels
 * again.
 */
#include "core/ui/twips_layout.h"

#include "core/util/helpers.h"

#include <QWidget>

Twips_Layout::Twips_Layout(const QList<QWidget*>& controls) : controls_(controls) {
  for (QWidget* w : controls_) {
    const QRect g = w->geometry();
    places_[w] = TwRect{double(Px_To_Twips(g.x())), double(Px_To_Twips(g.y())), double(Px_To_Twips(g.width())),
                        double(Px_To_Twips(g.height()))};
  }
}

void Twips_Layout::apply() const {
  // Only the constructor's controls are moved; a place added through operator[] for another widget
  // has no effect here.
  for (QWidget* w : controls_) {
    const TwRect& r = places_.at(w);
    w->setGeometry(Twips_To_Px(r.left), Twips_To_Px(r.top), Twips_To_Px(r.width), Twips_To_Px(r.height));
  }
}
