#pragma once
// Toolbar icons drawn by the program for commands that the style has no
// picture for, so that no two commands share one: a magnifying glass for Find
// Aired Items and a bar chart for the Summary. A desktop theme's own icon
// (edit-find, office-chart-bar) wins where the theme has one.

#include <QIcon>

namespace tvx::app {

QIcon findCommandIcon();
QIcon summaryCommandIcon();

} // namespace tvx::app
