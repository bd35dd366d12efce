#pragma once
// Controls placed in twips, the unit the windows' layout rules are written in: the places are
// read once from the controls, changed step by step, then applied in pixels.
#include <QList>
#include <map>

class QWidget;

struct TwRect {
  double left = 0, top = 0, width = 0, height = 0;
};

class Twips_Layout {
 public:
  explicit Twips_Layout(const QList<QWidget*>& controls);
  TwRect& operator[](QWidget* control) { return places_[control]; }
  // Moves and sizes every control to its place.
  void apply() const;

 private:
  QList<QWidget*> controls_;
  std::map<QWidget*, TwRect> places_;
};
