#pragma once
// The pictures of the system, drawn here so that no image file has to be shipped.
#include <QIcon>

namespace shell {
// The tree pictures by their numbers: 22 recipe base, 23 dish, 24 product and menu variant,
// 27 root of the recipe-base tree, 28 section of a menu variant. Other numbers: a null icon.
QIcon treePicture(int number);
// Hands every tree picture to app_state::setTreeImage.
void installTreePictures();
// The main window's second picture list, hands it to app_state::setMainImages: one picture per
// command of the product card (list, first, previous, next, last, add, delete, store).
void installMainPictures();
// The main window's icon.
QIcon appIcon();
}  // namespace shell
