#pragma once
// The windows of the supplier orders the program installs: the selection window (menu
// "Pregled in vnos dokumentov naročila" and the toolbar's "..."), the toolbar's order
// list, the order list by name, and the forms, print and import the lists call by name.

namespace orders {

void installOrderWindows();

}  // namespace orders
