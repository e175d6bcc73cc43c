#pragma once

// The content of each shell tab, by index (HomeShellState::k…Tab). The shell's default builder.

class HomeShellState;
class QWidget;

namespace home_tabs {

QWidget *build(int tab, HomeShellState &state, QWidget *parent);

} // namespace home_tabs
